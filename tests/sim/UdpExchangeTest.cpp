/*
 * Runs CCommuProcess from UnitFixture against a CSimServer that is served over loopback UDP. The
 * tests cover IPv6, routing through a gateway, a time-out when no server answers, a port already
 * taken, and a port number out of range. Serve registers two scripted PLCs, 0:0 and 2:5 named
 * "TARGET". It returns the text from OverUdp, which the tests splice into their device strings.
 * Echo runs the kEcho command and can copy out the reply data.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/UdpSocket.h"
#include "sim/SimServer.h"
#include "sim/UdpSimServer.h"
#include "tests/support/ScriptedUnit.h"
#include "tests/support/UnitFixture.h"

namespace {
constexpr uint16_t kEcho = 0x7E00;

// A simulator served over loopback UDP from a thread of the test.
class UdpExchange : public UnitFixture {
protected:
    // Call this before Connect or Initialize, since its result goes into the device string. The
    // server owns both units, so the raw pointers are only for reading their counts.
    std::string Serve(const std::string& host) {
        unit = new CScriptedUnit;
        server.AddPlc(0, 0, std::unique_ptr<ISimUnit>(unit));
        target = new CScriptedUnit("TARGET");
        server.AddPlc(2, 5, std::unique_ptr<ISimUnit>(target));
        return OverUdp(host);
    }
    bool Echo(const std::vector<uint8_t>& data, std::vector<uint8_t>* got = nullptr) {
        // The callback accepts every reply, so Echo's result is RunCommand's own.
        return comm.RunCommand(kEcho, 0, data, [got](CCommuProcess&, uint16_t, const uint8_t* p, size_t n) {
            if (got) got->assign(p, p + n);
            return true;
        });
    }

    CScriptedUnit* unit = nullptr;
    CScriptedUnit* target = nullptr;
};
}  // namespace

TEST_F(UdpExchange, WorksOverIpv6) {
    CUdpSocket probe;
    // The test is skipped, not failed, when ::1 cannot be bound.
    if (!probe.Bind("::1", 0, nullptr)) GTEST_SKIP() << "no IPv6 loopback here";
    probe.Close();
    ASSERT_TRUE(Connect("[DEV]DEV:VR4H;CPU:MPU90;[NET]FRAME:1004;" + Serve("::1") + "TMO:150;"));
    std::vector<uint8_t> got;
    ASSERT_TRUE(Echo({1, 2, 3}, &got));
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(UdpExchange, GatewayRoutesToTheSecondPlc) {
    comm.SetGatewayDeviceString("[DEV]DEV:VR3K;CPU:G;[NET]" + Serve("127.0.0.1"));
    // The launch configuration addresses DNA 2 and DA1 5 through the gateway, so the echo must
    // reach target and not the unit at 0:0.
    comm.SetLaunchConfiguration("[DEV]DEV:VR4H;[NET]GATE:Gateway;TMO:500;[ADDRESS]DNA:2;DA1:5;",
                                comm.GatewayDeviceString());
    ASSERT_TRUE(comm.Initialize() && comm.OpenProject());
    ASSERT_EQ(comm.m_connectionType, 1);
    ASSERT_TRUE(comm.OpenPlc());
    ASSERT_TRUE(Echo({7}));
    EXPECT_EQ(target->Count(), 1u);
    EXPECT_EQ(unit->Count(), 0u);
}

TEST_F(UdpExchange, NoServerMeansATimeOutNotAHang) {
    // The port the simulator had, closed again: nobody answers there (a neighbouring port might be
    // another test's simulator).
    Serve("127.0.0.1");
    // The port is taken before Stop closes it, so the connection below aims at a port that nobody
    // serves.
    const int port = udp.Port();
    udp.Stop();
    ASSERT_TRUE(Connect("[NET]HOST:127.0.0.1;PORT:" + std::to_string(port) + ";TMO:100;"));
    EXPECT_FALSE(Echo({1}));
    EXPECT_EQ(Ids(), std::vector<int>{33069});
}

TEST(UdpSimServer, PortInUseIsReportedWithAReason) {
    CSimServer sim;
    CUdpSimServer first(sim);
    std::string error;
    ASSERT_TRUE(first.Bind("127.0.0.1", 0, &error));
    CUdpSimServer second(sim);
    // Binding the port the first server holds must fail, with an error that says the port is in
    // use.
    EXPECT_FALSE(second.Bind("127.0.0.1", first.Port(), &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

TEST_F(UdpExchange, BadEndpointFailsAtOpenPlc) {
    // 70000 lies above the largest UDP port, 65535. Initialize and OpenProject still succeed; only
    // OpenPlc fails.
    comm.SetDirectDeviceString("[NET]HOST:127.0.0.1;PORT:70000;");
    ASSERT_TRUE(comm.Initialize() && comm.OpenProject());
    EXPECT_FALSE(comm.OpenPlc());
    EXPECT_EQ(Ids(), std::vector<int>{32856});
    EXPECT_FALSE(mw.LastOpenError().empty());
}
