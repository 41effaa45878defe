#include "PlatformSDK.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "PlatformMessageBox.h"

namespace Corvane {

namespace {

const char kNetStatus[] = "Wifi";
const char kSystemRoot[] = "/sys";
const char kNetworkClass[] = "class/net";
// Where the kernel lists the devices of the PCI bus (and, below them, what
// is bridged to it).
const char kPciDevices[] = "/devices/pci";
// Longer files are not the kernel's.
const std::streamsize kAttributeLimit = 256;

PlatformSDK* g_Instance = nullptr;

// The first line of a small text attribute; empty when it cannot be read.
std::string ReadAttribute(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::string text(static_cast<size_t>(kAttributeLimit), '\0');
  in.read(&text[0], kAttributeLimit);
  text.resize(static_cast<size_t>(in.gcount()));
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "aa:bb:cc": two hexadecimal digits per byte, ":" between; anything else
// gives no address.
std::vector<uint8_t> ParseHardwareAddress(const std::string& text) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i + 1 < text.size()) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return {};
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    i += 2;
    if (i == text.size()) return bytes;
    if (text[i] != ':') return {};
    ++i;
  }
  return {};
}

}  // namespace

PlatformSDK* PlatformSDK::Instance() {
  // Never deleted: scripts of every later state may hold it.
  if (!g_Instance) g_Instance = new PlatformSDK();
  return g_Instance;
}

std::string PlatformSDK::GetMacAddress() const { return SelectHardwareAddress(ListNetworkAdapters(kSystemRoot)); }

std::string PlatformSDK::GetNetStatus() const { return kNetStatus; }

void PlatformSDK::ShowMessage(const char* text, const char* caption) {
  Platform::ShowMessageBox(caption ? caption : "", text ? text : "", Platform::MessageBoxIcon::None);
}

std::vector<PlatformSDK::NetworkAdapter> PlatformSDK::ListNetworkAdapters(const std::string& systemRoot) {
  namespace fs = std::filesystem;
  std::vector<NetworkAdapter> adapters;
  std::error_code error;
  const fs::path root = fs::path(systemRoot) / kNetworkClass;
  fs::directory_iterator it(root, error);
  if (error) return adapters;
  for (const fs::directory_entry& entry : it) {
    const fs::path link = entry.path();
    NetworkAdapter adapter;
    adapter.name = link.filename().string();
    const std::string index = ReadAttribute(link / "ifindex");
    if (index.empty() || index.size() > 18 || !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    adapter.index = std::stoll(index);
    // The entry links to the device's place in the tree: below a PCI bus
    // for hardware attached to one, below "virtual" for the rest.
    const fs::path device = fs::weakly_canonical(link, error);
    adapter.onPciBus = !error && device.generic_string().find(kPciDevices) != std::string::npos;
    adapter.wireless = fs::exists(link / "wireless", error) || fs::exists(link / "phy80211", error);
    adapter.address = ParseHardwareAddress(ReadAttribute(link / "address"));
    adapters.push_back(std::move(adapter));
  }
  std::sort(adapters.begin(), adapters.end(),
            [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
  return adapters;
}

std::string PlatformSDK::SelectHardwareAddress(const std::vector<NetworkAdapter>& adapters) {
  static const char kHexDigits[] = "0123456789abcdef";
  for (const NetworkAdapter& adapter : adapters) {
    if (!adapter.onPciBus && !adapter.wireless) continue;
    std::string text;
    for (uint8_t byte : adapter.address) {
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0x0F];
    }
    return text;
  }
  return std::string();
}

}  // namespace Corvane
