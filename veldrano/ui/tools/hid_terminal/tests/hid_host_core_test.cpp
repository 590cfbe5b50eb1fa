/*
 * Checks the routing of notifications to handlers and the HidHostCore that produces them, over a
 * fake bus that the tests change between polls. PollDevices and PollReads return their events as
 * values, so no window or timer is involved. Most tests follow the same path: fill the bus,
 * connect, take handles with GetItem, then poll and compare the events or the reports written.
 */
#include "veldrano/ui/tools/hid_terminal/hid_host_core.h"

#include <gtest/gtest.h>

#include "veldrano/ui/tools/hid_terminal/tests/fake_hid_backend.h"

namespace veldrano::tools {
namespace {

using testing::FakeHidBus;
using testing::MakeFake;
using N = HidNotification;

// Writes each call down as text with its handle, so that one comparison checks which handlers ran,
// their order and their argument.
class RecordingHandlers final : public HidNotifyHandlers {
 public:
  void OnPlugged(HidHandle h) override { calls.push_back("plugged " + std::to_string(h)); }
  void OnUnplugged(HidHandle h) override { calls.push_back("unplugged " + std::to_string(h)); }
  void OnChanged() override { calls.push_back("changed"); }
  void OnRead(HidHandle h) override { calls.push_back("read " + std::to_string(h)); }
  std::vector<std::string> calls;
};

TEST(HidNotificationTest, EventsOneToFourReachTheirHandlersAndNoOther) {
  RecordingHandlers handlers;
  for (int event : {0, 1, 2, 3, 4, 5, -1}) {
    const bool routed = RouteHidNotification(handlers, {event, 7});
    // Events 0, 5 and -1 lie just outside the range or below it: they must return false and add no
    // call.
    EXPECT_EQ(routed, event >= 1 && event <= 4) << event;
  }
  EXPECT_EQ(handlers.calls, (std::vector<std::string>{"plugged 7", "unplugged 7", "changed", "read 7"}));
}

TEST(HidHostCoreTest, TheComparisonReportsArrivalsAndRemovalsOnlyWhileConnected) {
  FakeHidBus bus;
  bus.devices = {FakeHidBus::Board("/dev/hidraw0", "A")};
  HidHostCore host(MakeFake(bus));
  EXPECT_EQ(host.GetItemCount(), 1);
  const HidHandle a = host.GetItem(0);
  EXPECT_NE(a, 0);
  // An index outside the list gives 0, which is therefore no valid handle.
  EXPECT_EQ(host.GetItem(1), 0);
  EXPECT_EQ(host.GetItem(-1), 0);

  bus.devices.push_back(FakeHidBus::Board("/dev/hidraw1", "B"));
  EXPECT_TRUE(host.PollDevices().empty()) << "disconnected";
  host.Connect();
  host.Connect();  // twice: harmless
  EXPECT_EQ(host.GetItemCount(), 2);
  const HidHandle b = host.GetItem(1);
  // Connecting takes in the device plugged before it, so B is listed but is not reported as an
  // arrival.
  EXPECT_TRUE(host.PollDevices().empty()) << "nothing changed";

  bus.Unplug("/dev/hidraw0");
  bus.devices.push_back(FakeHidBus::Board("/dev/hidraw2", "C"));
  const std::vector<N> events = host.PollDevices();
  ASSERT_EQ(events.size(), 3u);
  // The order is fixed: the removal (2) first, then the arrival (1), then a single change event
  // (3) with handle 0, however many devices came or went.
  EXPECT_EQ(events[0], (N{2, a}));
  EXPECT_EQ(events[1].event, 1);
  EXPECT_EQ(events[2], (N{3, 0}));
  // A handle names one attachment: the device kept its own, the new one a new one.
  EXPECT_EQ(host.GetItem(0), b);
  EXPECT_EQ(host.GetItem(1), events[1].handle);
  EXPECT_NE(events[1].handle, a);
  EXPECT_EQ(host.GetProductName(a), "") << "gone";

  host.Disconnect();
  host.Disconnect();
  bus.devices.clear();
  EXPECT_TRUE(host.PollDevices().empty());
}

TEST(HidHostCoreTest, OneEntryPerDeviceHoweverManyCollectionsItReports) {
  FakeHidBus bus;
  // The same path twice stands for one device with two collections; the path is what makes them
  // one entry.
  bus.devices = {FakeHidBus::Board("/dev/hidraw0"), FakeHidBus::Board("/dev/hidraw0")};
  HidHostCore host(MakeFake(bus));
  EXPECT_EQ(host.GetItemCount(), 1);
}

TEST(HidHostCoreTest, ReportsAreReadOnlyFromTheDeviceWhoseNotificationIsOn) {
  FakeHidBus bus;
  bus.devices = {FakeHidBus::Board("/dev/hidraw0"), FakeHidBus::Board("/dev/hidraw1")};
  HidHostCore host(MakeFake(bus));
  host.Connect();
  const HidHandle a = host.GetItem(0);
  const HidHandle b = host.GetItem(1);
  bus.input["/dev/hidraw0"] = {{0, 5, 255}};
  bus.input["/dev/hidraw1"] = {{0, 9}};
  // Both devices have a report waiting, but neither has its notification on.
  EXPECT_TRUE(host.PollReads().empty());
  host.SetReadNotify(a, true);
  EXPECT_EQ(host.PollReads(), (std::vector<N>{{4, a}}));
  // The 0xEE filling shows that Read overwrites the whole buffer: the 3-byte report leaves a 0,
  // not 0xEE, in the fourth byte.
  std::vector<std::uint8_t> buffer(4, 0xEE);
  EXPECT_FALSE(host.Read(b, buffer));
  EXPECT_TRUE(host.Read(a, buffer));
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0, 5, 255, 0}));
  EXPECT_FALSE(host.Read(a, buffer)) << "one report, read once";
  // Off: the device is closed and what waited is dropped.
  bus.input["/dev/hidraw0"] = {{0, 1}};
  // This poll fetches the report into the host, so the failing Read below shows that turning the
  // notification off drops it.
  host.PollReads();
  host.SetReadNotify(a, false);
  EXPECT_FALSE(host.Read(a, buffer));
  EXPECT_EQ(bus.closed.back(), "/dev/hidraw0");
  host.SetReadNotify(0, true);  // no device: nothing
  EXPECT_TRUE(host.PollReads().empty());
}

TEST(HidHostCoreTest, WriteExSendsAWholeReportToTheDeviceWithThoseIdentifiers) {
  FakeHidBus bus;
  HidDeviceInfo other = FakeHidBus::Board("/dev/hidraw0");
  // The first device shares the vendor but not the product, so a match on the vendor alone would
  // write to the wrong path.
  other.productId = 0x9999;
  HidDeviceInfo small = FakeHidBus::Board("/dev/hidraw1");
  small.outputReportLength = 4;
  bus.devices = {other, small};
  HidHostCore host(MakeFake(bus));
  EXPECT_TRUE(host.WriteEx(0x1234, 0x5A6B, {0, 1, 2}));
  ASSERT_EQ(bus.written.size(), 1u);
  EXPECT_EQ(bus.written[0].first, "/dev/hidraw1");
  // The three bytes given are filled up with a 0 to the device's output length of 4.
  EXPECT_EQ(bus.written[0].second, (std::vector<std::uint8_t>{0, 1, 2, 0}));
  EXPECT_FALSE(host.WriteEx(0x1234, 0x1111, {0, 1})) << "no such device";
  bus.writeFails = true;
  EXPECT_FALSE(host.WriteEx(0x1234, 0x5A6B, {0, 1, 2}));
}

}  // namespace
}  // namespace veldrano::tools
