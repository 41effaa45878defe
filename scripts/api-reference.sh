#!/usr/bin/env bash
# Regenerates the script API reference (docs/script-api/) from the engine's
# registrations and tests/AppFramework/data/script_api.manifest.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"
configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(build_jobs)" --target test_AppFramework
GLIMMET_UPDATE_REFERENCE=1 build/bin/test_AppFramework --gtest_filter='ScriptApiReference.*' --gtest_brief=1
git --no-pager diff --stat -- docs/script-api
