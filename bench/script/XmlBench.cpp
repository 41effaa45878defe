// The guarded XML parse every loader uses against TinyXML parsing the same
// interface-like document directly: the price of measuring the depth first
// and of the padded copy.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "XmlGuard.h"

namespace {

// About 200 KB: a desktop of panels holding controls with attributes, text
// and comments, six levels deep.
const std::string& LayoutDocument() {
  static const std::string text = [] {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UISystem>\n<Desktop Name=\"main\" Size=\"1280,720\">\n";
    for (int panel = 0; panel < 150; ++panel) {
      xml += "  <Panel Name=\"panel" + std::to_string(panel) + "\" Position=\"10,20\" Size=\"300,200\">\n";
      xml += "    <!-- controls of panel " + std::to_string(panel) + " -->\n";
      for (int control = 0; control < 6; ++control) {
        xml += "    <Button Name=\"b" + std::to_string(control) + "\" Text=\"Press &amp; go\" Visible=\"true\">";
        xml += "<Script Event=\"Click\"><Handler Name=\"OnClick" + std::to_string(control) + "\">call</Handler></Script>";
        xml += "</Button>\n";
      }
      xml += "  </Panel>\n";
    }
    return xml + "</Desktop>\n</UISystem>\n";
  }();
  return text;
}

void BM_ParseXml(benchmark::State& state) {
  const std::string& text = LayoutDocument();
  for (auto _ : state) {
    TiXmlDocument document;
    benchmark::DoNotOptimize(Glimmet::ParseXml(document, text.data(), text.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseXml_Baseline(benchmark::State& state) {
  const std::string& text = LayoutDocument();
  for (auto _ : state) {
    TiXmlDocument document;
    benchmark::DoNotOptimize(document.Parse(text.c_str()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_ParseXml);
BENCHMARK(BM_ParseXml_Baseline);
