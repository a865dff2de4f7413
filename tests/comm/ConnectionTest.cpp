/*
 * Tests how CCommuProcess sets up its connection. Initialize and OpenProject build the project
 * entry from the profile file, fall back to the default device string when the stored one is
 * missing or refused, and read the connection type. Two middleware subclasses force start-up
 * failures to check the messages shown. Other tests cover editing the entry through the
 * middleware's editor hook, the address, frame and description queries, and OpenPlc failing. The
 * last test checks that CProfileFile leaves the file untouched when a value is written unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>

#include "comm/ProfileFile.h"
#include "model/Messages.h"
#include "tests/support/UnitFixture.h"

namespace {
const std::string kDefault = CCommuProcess::kDefaultDeviceString;

// Middleware whose Initialize always returns the nonzero code 0x8123, which the test expects back
// as the message insert.
class FailingInit : public CLinkMiddleware {
public:
    using CLinkMiddleware::CLinkMiddleware;
    uint16_t Initialize() override { return 0x8123; }
};

// Middleware whose OpenProject always returns 0x8001 without setting a handle.
class FailingProject : public CLinkMiddleware {
public:
    using CLinkMiddleware::CLinkMiddleware;
    uint16_t OpenProject(void*, MemoryStorage*, const std::string&, int, uint16_t*) override { return 0x8001; }
};

class Connection : public UnitFixture {
protected:
    // The profile is read from connection.ini under the test path, so values written there before
    // Start are picked up.
    void SetUp() override { comm.SetProfileFile(profilePath); }
    std::vector<std::string> Entries() { return mw.EntryNames(comm.m_projectHandle); }
    // Returns the named entry's device string; the entry's comment is read and thrown away.
    std::string DeviceOf(const std::string& name) {
        std::string ds, cm;
        mw.EntryOf(comm.m_projectHandle, name, &ds, &cm);
        return ds;
    }
    // OpenProject is not called when Initialize fails.
    bool Start() { return comm.Initialize() && comm.OpenProject(); }

    const std::string profilePath = TestPath("connection.ini");
};
}  // namespace

TEST_F(Connection, NothingConfiguredGivesTheDirectEntryOnly) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(comm.m_connectionType, 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"PLC-LinkSmith"});
    EXPECT_EQ(DeviceOf("PLC-LinkSmith"), kDefault);
    // With nothing configured, the direct comment is a single space.
    EXPECT_EQ(comm.DirectComment(), " ");
    EXPECT_EQ(settings.targetPlc, kDefault);
    EXPECT_EQ(settings.targetPlcNumber, 0u);
    // The excluded device types are not offered.
    EXPECT_EQ(mw.OfferedDeviceTypes(), "VR4H,VR4K,VR3K,VR3G");
}

TEST_F(Connection, OpenProjectTwiceDoesNothingTheSecondTime) {
    ASSERT_TRUE(Start());
    // The second OpenProject must keep the handle from the first one and show nothing.
    uint16_t handle = comm.m_projectHandle;
    ASSERT_TRUE(comm.OpenProject());
    EXPECT_EQ(comm.m_projectHandle, handle);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(Connection, DirectStringNamingTheGatewayIsResetInDirectMode) {
    // In direct mode, connection type 0, a stored string that names a gateway is replaced by the
    // default.
    comm.SetDirectDeviceString("[DEV]DEV:VR4H;CPU:X;[NET]GATE:Gateway;");
    ASSERT_TRUE(Start());
    EXPECT_EQ(DeviceOf("PLC-LinkSmith"), kDefault);
}

TEST_F(Connection, RefusedDeviceStringIsAddedAgainWithTheDefault) {
    // A broken PLCConfig is refused once with message 32849; the entry is then added again with
    // the default string and the comment is reset.
    CProfileFile(profilePath).WriteString("VLCProject", "PLCConfig", "[DEV]DEV:broken");
    CProfileFile(profilePath).WriteString("VLCProject", "PLCComment", "my plc");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Ids(), std::vector<int>{32849});
    EXPECT_EQ(DeviceOf("PLC-LinkSmith"), kDefault);
    EXPECT_EQ(comm.DirectComment(), " ");
    // Recovered from: no failure left for a later refusal to be taken for.
    EXPECT_EQ(comm.LastFailure().kind, CCommuProcess::FailureKind::None);
}

TEST_F(Connection, ConnectionTypeInTheProfileIsADecimalNumber) {
    // "01" and "1" both give type 1; "2" and the non-numeric "x" both give 0. A fresh settings,
    // prompter, middleware and process for each case keeps one case's state out of the next.
    for (const auto& [text, type] : std::vector<std::pair<const char*, int>>{{"01", 1}, {"1", 1}, {"2", 0}, {"x", 0}}) {
        CProfileFile(profilePath).WriteString("VLCProject", "ConnectionType", text);
        CUnitSettings s;
        RecordingPrompter p;
        CLinkMiddleware m(clock);
        CCommuProcess c(s, p, m);
        c.SetProfileFile(profilePath);
        ASSERT_TRUE(c.Initialize() && c.OpenProject()) << text;
        EXPECT_EQ(c.m_connectionType, type) << text;
        // The settings' target PLC number mirrors the connection type.
        EXPECT_EQ(s.targetPlcNumber, static_cast<uint32_t>(type)) << text;
    }
}

TEST_F(Connection, StartUpFailuresShowTheirMessage) {
    CUnitSettings s;
    RecordingPrompter p;
    FailingInit failingInit(clock);
    CCommuProcess c(s, p, failingInit);
    // A failing Initialize shows message 32843 with its code formatted as hex.
    EXPECT_FALSE(c.Initialize());
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].id, 32843);
    EXPECT_EQ(p.shown[0].inserts, std::vector<std::string>{"0x8123"});

    RecordingPrompter p2;
    FailingProject failingProject(clock);
    CCommuProcess c2(s, p2, failingProject);
    ASSERT_TRUE(c2.Initialize());
    // A failing OpenProject shows message 32847 and leaves the project handle at 0.
    EXPECT_FALSE(c2.OpenProject());
    ASSERT_EQ(p2.shown.size(), 1u);
    EXPECT_EQ(p2.shown[0].id, 32847);
    EXPECT_EQ(c2.m_projectHandle, 0);
}

TEST_F(Connection, UnknownEntryNamesAreRefused) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(comm.AddPlcEntry("Other"));
    EXPECT_FALSE(comm.ChangePlcEntry("Other"));
    // Both calls fail, and their messages come in order: 32849 for the add and 32853 for the
    // change.
    EXPECT_EQ(Ids(), (std::vector<int>{32849, 32853}));
}

TEST_F(Connection, ChangeEntryThroughTheEditorHook) {
    ASSERT_TRUE(Start());
    // No editor: nothing changes, nothing is shown.
    EXPECT_FALSE(comm.ChangePlcEntry("PLC-LinkSmith"));
    EXPECT_TRUE(prompter.shown.empty());

    std::string next = "[DEV]DEV:VR3K;CPU:C;[ADDRESS]DNA:3;DA1:12;";
    bool accept = true;
    std::vector<std::string> offered;
    // The editor is offered the entry's current device string, swaps in next with the comment
    // "edited", and accepts or rejects through its return value.
    mw.SetEntryEditor([&](const std::string& name, std::string* ds, std::string* cm) {
        EXPECT_EQ(name, "PLC-LinkSmith");
        offered.push_back(*ds);
        *ds = next;
        *cm = "edited";
        return accept;
    });
    ASSERT_TRUE(comm.ChangePlcEntry("PLC-LinkSmith"));
    EXPECT_EQ(offered, std::vector<std::string>{kDefault}) << "the editor starts from the entry as it is";
    EXPECT_EQ(comm.DirectDeviceString(), next);
    EXPECT_EQ(settings.targetPlc, next);
    EXPECT_EQ(DeviceOf("PLC-LinkSmith"), next);
    // The addresses are read from the new string's DNA:3 and DA1:12.
    EXPECT_EQ(comm.GetNetworkAddress(), 3);
    EXPECT_EQ(comm.GetNodeAddress(), 12);

    // A rejected edit leaves the accepted string from the previous step in place.
    accept = false;
    next = "[DEV]DEV:VR4H;";
    EXPECT_FALSE(comm.ChangePlcEntry("PLC-LinkSmith"));
    EXPECT_EQ(comm.DirectDeviceString(), "[DEV]DEV:VR3K;CPU:C;[ADDRESS]DNA:3;DA1:12;");

    accept = true;
    // An accepted string that is broken is still refused, with message 32853.
    next = "[DEV]broken";
    EXPECT_FALSE(comm.ChangePlcEntry("PLC-LinkSmith"));
    EXPECT_EQ(Ids(), std::vector<int>{32853});
}

TEST_F(Connection, TargetQueriesAndDescriptions) {
    // Before Start the addresses are 0 and the description is empty.
    EXPECT_EQ(comm.GetNetworkAddress(), 0);
    EXPECT_EQ(comm.GetNodeAddress(), 0);
    EXPECT_EQ(comm.GetPlcDescription(), "");
    ASSERT_TRUE(Start());
    EXPECT_EQ(comm.GetNetworkAddress(), 0);
    EXPECT_EQ(comm.GetFrameSize(), 1004);
    EXPECT_EQ(comm.GetNetworkTypeLabel(), MessageText(32846));
    EXPECT_EQ(comm.GetPlcDescription(), "VR4H_MPU90") << "no catalog: the device type stays";
    const std::string catalog = TestPath("catalog.ini");
    FILE* f = std::fopen(catalog.c_str(), "wb");
    std::fputs("[SOFTWARE\\QUORVEX\\Component Catalog\\COMPONENTS\\DeviceConfigurations\\VR4H]\nType=VR4H-CPU21\n", f);
    std::fclose(f);
    // With a catalog whose section gives a Type for VR4H, that type replaces the device part of
    // the description while "_MPU90" stays.
    comm.SetCatalogFile(catalog);
    EXPECT_EQ(comm.GetPlcDescription(), "VR4H-CPU21_MPU90");
    EXPECT_EQ(comm.GetGatewayDescription(), "");
}

TEST_F(Connection, OpenPlcFailureIsShownOnce) {
    // LINK:SIM is set but the server hosts no unit, so OpenPlc fails with one message, 32856, and
    // no PLC handle.
    comm.SetDirectDeviceString("[DEV]DEV:VR4H;[NET]LINK:SIM;");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(comm.OpenPlc()) << "no simulated unit was given";
    EXPECT_EQ(Ids(), std::vector<int>{32856});
    EXPECT_EQ(comm.m_plcHandle, 0);
}

TEST(ProfileFile, WritingTheValueAlreadyThereLeavesTheFileAlone) {
    const std::string path = TestPath("profile.ini");
    CProfileFile profile(path);
    // Returns 0 when stat fails, so the check below also proves that the file exists.
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    ASSERT_TRUE(profile.WriteString("VLCProject", "PLCConfig", "[NET]HOST:10.0.0.1;"));
    ASSERT_TRUE(profile.WriteString("VLCProject", "PLCComment", "line 1"));
    const ino_t written = inode();
    ASSERT_NE(written, ino_t{0});
    // Every save replaces the file, so an unchanged inode means no save.
    EXPECT_TRUE(profile.WriteString("VLCProject", "PLCConfig", "[NET]HOST:10.0.0.1;"));
    EXPECT_EQ(inode(), written);
    // A changed value forces a save, so the file is replaced and its inode changes.
    EXPECT_TRUE(profile.WriteString("VLCProject", "PLCConfig", "[NET]HOST:10.0.0.2;"));
    EXPECT_NE(inode(), written);
    // Reading both keys back shows the new value was saved and the other key was kept.
    EXPECT_EQ(profile.ReadString("VLCProject", "PLCConfig", 2049), "[NET]HOST:10.0.0.2;");
    EXPECT_EQ(profile.ReadString("VLCProject", "PLCComment", 2049), "line 1");
}
