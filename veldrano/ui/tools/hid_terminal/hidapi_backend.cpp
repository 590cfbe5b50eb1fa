/*
 * Turns hidapi's device list and its raw reads and writes into HidDeviceInfo entries and whole
 * reports with the identifier byte in front. Enumerate works from the listing and sysfs, without
 * opening a device. ReadReport and WriteReport both go through Device, which opens a path at its
 * first use and keeps it in open_ until Close or the destructor. The parsed report descriptor
 * decides how long a read report is.
 */
#include "veldrano/ui/tools/hid_terminal/hidapi_backend.h"

#include <hidapi/hidapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "veldrano/ui/tools/hid_terminal/report_descriptor.h"

namespace veldrano::tools {

namespace {

// A name as the library's single-byte buffers hold it: characters above 255
// become "?".
std::string Narrow(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text) out += *text >= 0 && *text <= 255 ? static_cast<char>(*text) : '?';
  return out;
}

// The report descriptor of a hidraw node ("/dev/hidraw3"), from sysfs.
std::vector<std::uint8_t> ReportDescriptor(const std::string& path) {
  const std::filesystem::path node = std::filesystem::path(path).filename();
  std::ifstream in(std::filesystem::path("/sys/class/hidraw") / node / "device" / "report_descriptor",
                   std::ios::binary);
  // An unreadable descriptor parses to lengths of 0, and ReadReport then returns nothing for that
  // device.
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

struct HidapiBackend::Open {
  hid_device* device = nullptr;
  ReportLengths lengths;
  ~Open() {
    if (device) hid_close(device);
  }
};

HidapiBackend::HidapiBackend() { hid_init(); }

HidapiBackend::~HidapiBackend() { open_.clear(); }

std::vector<HidDeviceInfo> HidapiBackend::Enumerate() {
  std::vector<HidDeviceInfo> devices;
  hid_device_info* list = hid_enumerate(0, 0);
  for (const hid_device_info* at = list; at; at = at->next) {
    if (!at->path) continue;
    HidDeviceInfo info;
    info.path = at->path;
    info.vendorId = at->vendor_id;
    info.productId = at->product_id;
    info.version = at->release_number;
    info.vendorName = Narrow(at->manufacturer_string);
    info.productName = Narrow(at->product_string);
    info.serialNumber = Narrow(at->serial_number);
    const ReportLengths lengths = ParseReportLengths(ReportDescriptor(info.path));
    info.inputReportLength = lengths.input;
    info.outputReportLength = lengths.output;
    devices.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return devices;
}

// The pointer belongs to open_ and is valid until Close erases the path. A failed open is not
// stored, so the next call tries again.
HidapiBackend::Open* HidapiBackend::Device(const std::string& path) {
  if (auto at = open_.find(path); at != open_.end()) return at->second.get();
  hid_device* device = hid_open_path(path.c_str());
  if (!device) return nullptr;
  // Without this, hid_read would wait until a report arrived.
  hid_set_nonblocking(device, 1);
  auto open = std::make_unique<Open>();
  open->device = device;
  open->lengths = ParseReportLengths(ReportDescriptor(path));
  return open_.emplace(path, std::move(open)).first->second.get();
}

std::optional<std::vector<std::uint8_t>> HidapiBackend::ReadReport(const std::string& path) {
  Open* open = Device(path);
  if (!open || open->lengths.input < 1) return std::nullopt;
  // Unnumbered reports arrive without the identifier byte: it is 0.
  const std::size_t skip = open->lengths.numbered ? 0 : 1;
  // With an input length of 65 and no identifiers, skip is 1: up to 64 bytes go into report[1] to
  // report[64] and report[0] stays 0. A shorter read leaves zeros at the end.
  std::vector<std::uint8_t> report(static_cast<std::size_t>(open->lengths.input), 0);
  const int read = hid_read(open->device, report.data() + skip, report.size() - skip);
  // 0 means that no report is waiting, -1 an error; both give no report.
  if (read <= 0) return std::nullopt;
  return report;
}

bool HidapiBackend::WriteReport(const std::string& path, const std::vector<std::uint8_t>& report) {
  Open* open = Device(path);
  if (!open || report.empty()) return false;
  return hid_write(open->device, report.data(), report.size()) >= 0;
}

void HidapiBackend::Close(const std::string& path) { open_.erase(path); }

}  // namespace veldrano::tools
