#pragma once
// The communication object as the programs hold it, in a test: the simulator reached in this
// process or served over loopback UDP, the middleware on the test's clock, the unit record, the
// messages it shows recorded, and its profile in the test's own folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/CommuProcess.h"
#include "comm/LinkMiddleware.h"
#include "model/Prompter.h"
#include "sim/SimServer.h"
#include "tests/support/LoopbackSim.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PerTestFolder.h"

class UnitFixture : public ::testing::Test {
protected:
    UnitFixture() { comm.SetProfileFile(TestPath("profile.ini")); }
    void TearDown() override {
        comm.ClosePlc();
        comm.Shutdown();
        udp.Stop();
    }
    // The simulator handed the requests in this process; the device string's key for it.
    std::string InProcess() {
        mw.SetSimulatedPeer(&server);
        return "LINK:SIM;";
    }
    // The simulator served over loopback UDP, on the system's clock; the device string's keys.
    std::string OverUdp(const std::string& host = "127.0.0.1") {
        clock.UseSystemTime();
        std::string error;
        EXPECT_TRUE(udp.Start(&error, host)) << error;
        return udp.Endpoint();
    }
    // Initialize, OpenProject and OpenPlc with device as the direct connection.
    bool Connect(const std::string& device) {
        comm.SetDirectDeviceString(device);
        return comm.Initialize() && comm.OpenProject() && comm.OpenPlc();
    }
    // The ids of the messages shown, in order.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& e : prompter.shown) ids.push_back(e.id);
        return ids;
    }

    CTestClock clock;
    CSimServer server;
    LoopbackSim udp{server};
    CLinkMiddleware mw{clock};
    CUnitSettings settings;
    RecordingPrompter prompter;
    CCommuProcess comm{settings, prompter, mw};
};
