/*
 * Tests the "network map" command, which draws a network's nodes as blocks in an SVG file. Map
 * runs the command-line tool through RunCtl and returns its exit status and output. ReadSvg parses
 * the written SVG with QXmlStreamReader into an SvgPicture: the blocks per area and node, each
 * with its overlap flag, fill and label text, plus the mismatch marks. The tests check the printed
 * summary, the block set, the overlap colouring and the marks. They also check that a broken
 * network or an unwritable output path gives status 2 and leaves no file. NetworkFolder provides a
 * temporary copy of the example network that a test can alter before the run.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/CtlRunner.h"
#include "tests/support/NetworkTestFiles.h"

namespace {

// One drawn block, read from a `g` element whose class list contains "block": area comes from the
// enclosing area group, node from data-node, overlap from an "overlap" class, fill from its rect
// and label from its block-label text.
struct SvgBlock {
    int area = 0;
    int node = 0;
    bool overlap = false;
    std::string fill;
    std::string label;
};

// What the picture holds, read back as any SVG reader would: each block with its area and
// node, the mismatch marks and whether the document is well-formed.
struct SvgPicture {
    bool wellFormed = false;
    std::string root;
    std::vector<SvgBlock> blocks;
    std::vector<std::pair<int, int>> marks;  // (by, of)

    // Collects the node numbers that have a block in one area; duplicates collapse in the set, so
    // a node drawn twice looks the same as a node drawn once here.
    std::set<int> Nodes(int area) const {
        std::set<int> nodes;
        for (const auto& b : blocks)
            if (b.area == area) nodes.insert(b.node);
        return nodes;
    }
    // Returns the first block matching both numbers, or nullptr; the pointer aims into blocks and
    // is only good while that vector is not changed.
    const SvgBlock* Block(int area, int node) const {
        for (const auto& b : blocks)
            if (b.area == area && b.node == node) return &b;
        return nullptr;
    }
};

// Parses the file as a stream in one pass; if the file cannot be opened it returns a default
// picture with wellFormed false, so any test that asserts wellFormed fails on a missing file.
SvgPicture ReadSvg(const std::string& path) {
    SvgPicture picture;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return picture;
    QXmlStreamReader xml(&file);
    int area = 0;
    SvgBlock* block = nullptr;
    bool inLabel = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const auto attr = xml.attributes();
            const QString cls = attr.value("class").toString();
            // root is the name of the very first start element only.
            if (picture.root.empty()) picture.root = name.toStdString();
            // The area number is whatever follows the first four characters of the id, e.g. an id
            // of "area2" gives 2; a rest that is not a number gives 0 through toInt.
            if (name == "g" && cls == "area") area = attr.value("id").toString().mid(4).toInt();
            // The class is split on spaces so a class of "block overlap" counts as a block and as
            // an overlap at once.
            if (name == "g" && cls.split(' ').contains("block")) {
                picture.blocks.push_back({area, attr.value("data-node").toInt(), cls.split(' ').contains("overlap"), "", ""});
                // Later rects and label text are credited to this block until a closing `g` clears
                // the pointer.
                block = &picture.blocks.back();
            }
            if (name == "g" && cls == "mark")
                picture.marks.push_back({attr.value("data-by").toInt(), attr.value("data-node").toInt()});
            // Each rect inside the block overwrites fill, so when a block has several rects the
            // last one's fill is kept.
            if (name == "rect" && block) block->fill = attr.value("fill").toString().toStdString();
            // Only the text directly inside a block-label element counts; any other start element,
            // such as a nested child, clears the flag.
            inLabel = name == "text" && cls == "block-label";
        } else if (xml.isCharacters() && inLabel && block) {
            block->label += xml.text().toString().toStdString();
        } else if (xml.isEndElement()) {
            inLabel = false;
            // Any closing `g` ends the current block, including a `g` nested inside the block.
            if (xml.name() == QLatin1String("g") && block) block = nullptr;
        }
    }
    // wellFormed only reflects parse errors that the reader found while reading to the end.
    picture.wellFormed = !xml.hasError();
    return picture;
}

// Prepends the "network map" subcommand, runs the tool and copies stdout and stderr only into the
// outputs that are given.
int Map(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    args.insert(args.begin(), {"network", "map"});
    const CtlRun run = RunCtl(std::move(args));
    if (out) *out = run.out;
    if (err) *err = run.err;
    return run.status;
}

// The example network: nodes 1 to 5 send in both areas, node 10 in area 1 only, node 8 nothing.
TEST(NetworkMapCommandTest, SvgHasABlockPerSendingNodeAndArea) {
    NetworkFolder net;
    const std::string svg = net.Path("map.svg");
    std::string out;
    // 11 blocks = 6 sending nodes in area 1 (1 to 5 and 10) + 5 in area 2 (1 to 5).
    ASSERT_EQ(Map({net.net, "--svg", svg}, &out), 0);
    EXPECT_EQ(out, svg + ": 11 block(s), 0 overlapping, 0 mismatched mapping(s)\n");
    const SvgPicture picture = ReadSvg(svg);
    ASSERT_TRUE(picture.wellFormed);
    EXPECT_EQ(picture.root, "svg");
    EXPECT_EQ(picture.Nodes(1), (std::set<int>{1, 2, 3, 4, 5, 10}));
    EXPECT_EQ(picture.Nodes(2), (std::set<int>{1, 2, 3, 4, 5}));
    // The total is checked separately because Nodes would hide a second block for the same node.
    EXPECT_EQ(picture.blocks.size(), 11u);
    for (const auto& b : picture.blocks) {
        EXPECT_FALSE(b.overlap) << b.node;
        // No block may use the red overlap fill when nothing overlaps.
        EXPECT_NE(b.fill, "#e03030") << b.node;
    }
    // Area 1's blocks of 16 and 32 words carry their number; area 2's 100 words of 8192 are
    // too narrow for one (the title names the node).
    ASSERT_NE(picture.Block(1, 10), nullptr);
    EXPECT_EQ(picture.Block(1, 10)->label, "10");
    EXPECT_EQ(picture.Block(1, 3)->label, "3");
    EXPECT_EQ(picture.Block(2, 3)->label, "");
    EXPECT_TRUE(picture.marks.empty());
}

// Node 3 moved its area-1 part onto node 2's: both blocks red, and every table that still maps
// node 3 at its old words is marked.
TEST(NetworkMapCommandTest, OverlapIsRedAndStaleMappingsAreMarked) {
    NetworkFolder net;
    // Moves one node's area-1 start word to 20 so that its block lands on another node's words.
    net.Change("welder.lsm", [](SettingsImage& pc) { pc.localArea1ComStart = 20; });
    const std::string svg = net.Path("map.svg");
    ASSERT_EQ(Map({net.net, "--svg", svg}), 0);
    const SvgPicture picture = ReadSvg(svg);
    ASSERT_TRUE(picture.wellFormed);
    for (const auto& b : picture.blocks) {
        // Only nodes 2 and 3 in area 1 may be flagged and filled red; every other block must be
        // neither.
        const bool expected = b.area == 1 && (b.node == 2 || b.node == 3);
        EXPECT_EQ(b.overlap, expected) << "area " << b.area << " node " << b.node;
        EXPECT_EQ(b.fill == "#e03030", expected) << "area " << b.area << " node " << b.node;
    }
    std::set<int> mapping;
    for (const auto& [by, of] : picture.marks) {
        // Each mark must point at node 3; the set of markers is compared below.
        EXPECT_EQ(of, 3);
        mapping.insert(by);
    }
    // Every node but 3 itself maps node 3 (the panel node 8 included).
    EXPECT_EQ(mapping, (std::set<int>{1, 2, 4, 5, 8, 10}));
}

TEST(NetworkMapCommandTest, UnusableNetworkOrOutputWritesNothing) {
    NetworkFolder net;
    net.WriteNet("name = \"x\"\n[[node]]\nnumber = 300\nfile = \"press.lsm\"\n");
    const std::string svg = net.Path("map.svg");
    std::string err;
    EXPECT_EQ(Map({net.net, "--svg", svg}, nullptr, &err), 2);
    EXPECT_NE(err.find("line1.toml:3: node number 300"), std::string::npos) << err;
    // A refused network must not leave a partial SVG behind.
    EXPECT_FALSE(std::filesystem::exists(svg));

    // A second folder with the "-good" suffix holds a valid network; only its output path, inside
    // a folder that does not exist, is bad.
    NetworkFolder good("-good");
    EXPECT_EQ(Map({good.net, "--svg", good.Path("missing-folder/map.svg")}, nullptr, &err), 2);
    EXPECT_NE(err.find("cannot be written"), std::string::npos);
}

}  // namespace
