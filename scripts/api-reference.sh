#!/usr/bin/env bash
# Regenerates the references written from the running engine: the script API
# reference (docs/script-api/, from the registrations and
# tests/AppFramework/data/script_api.manifest) and the attribute tables of
# docs/LAYOUT_FILES.md (from the property catalogue).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"
configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(build_jobs)" --target test_AppFramework test_Glimmet
GLIMMET_UPDATE_REFERENCE=1 build/bin/test_AppFramework --gtest_filter='ScriptApiReference.*' --gtest_brief=1
GLIMMET_UPDATE_REFERENCE=1 build/bin/test_Glimmet --gtest_filter='LayoutFilesDocTest.*' --gtest_brief=1
git --no-pager diff --stat -- docs/script-api docs/LAYOUT_FILES.md
