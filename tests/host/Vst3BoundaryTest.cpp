// What a host hands the built VST3 bundle's component and controller straight through their COM
// interfaces, as a damaged project or a careless host may hand it: every state is loaded or refused,
// never crashes; every interface leads back to one object; Ardour is never called back from inside
// a state call, nor from a thread of the plug-in's own.

#include "support/BuiltArtefacts.h"

#include <DirectVst3Instance.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wunused-parameter",
                                     "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;
using quorl::hosting::DirectVst3Instance;

constexpr char trailerMark[] = "JUCEPrivateData";
constexpr size_t markSize = sizeof (trailerMark) - 1;

size_t find (const Bytes& bytes, const char* text)
{
    const auto length = std::strlen (text);
    for (size_t i = 0; i + length <= bytes.size(); ++i)
        if (std::memcmp (bytes.data() + i, text, length) == 0)
            return i;
    return std::string::npos;
}

void putBigEndian32 (Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t (i)] = uint8_t (value >> (24 - 8 * i));
}

void appendLittleEndian (Bytes& bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back (uint8_t (value >> (8 * i)));
}

/** A saved state taken apart: the VST2-compatible header before the chunk, and in the chunk our
    state block and the framework's trailer tree. */
struct SavedState
{
    explicit SavedState (const Bytes& saved)
    {
        const auto block = find (saved, "VC2!");
        header.assign (saved.begin(), saved.begin() + std::ptrdiff_t (block));
        uint32_t blockLength = 0;
        for (int i = 0; i < 4; ++i)
            blockLength |= uint32_t (saved[block + 4 + size_t (i)]) << (8 * i);
        stateBlock.assign (saved.begin() + std::ptrdiff_t (block), saved.begin() + std::ptrdiff_t (block + 9 + blockLength));
        const auto treeStart = block + 9 + blockLength + 8;
        tree.assign (saved.begin() + std::ptrdiff_t (treeStart), saved.end() - std::ptrdiff_t (markSize + 8));
    }

    /** The framework's layout, with these parts, and the chunk's size field made to match. */
    Bytes assemble (const Bytes& block, const Bytes& trailerTree, uint64_t trailerSizeField) const
    {
        auto bytes = header;
        bytes.insert (bytes.end(), block.begin(), block.end());
        appendLittleEndian (bytes, 0, 8);
        bytes.insert (bytes.end(), trailerTree.begin(), trailerTree.end());
        appendLittleEndian (bytes, trailerSizeField, 8);
        bytes.insert (bytes.end(), trailerMark, trailerMark + markSize);
        putBigEndian32 (bytes, header.size() - 4, uint32_t (bytes.size() - header.size()));
        return bytes;
    }

    Bytes assemble (const Bytes& block, const Bytes& trailerTree) const { return assemble (block, trailerTree, trailerTree.size()); }

    Bytes header, stateBlock, tree;
};

/** Our state block around this XML, as the processor writes it. */
Bytes stateBlockFor (const std::string& xml)
{
    Bytes bytes { 'V', 'C', '2', '!' };
    appendLittleEndian (bytes, xml.size(), 4);
    bytes.insert (bytes.end(), xml.begin(), xml.end());
    bytes.push_back (0);
    return bytes;
}

const std::string halfIntensity =
    R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="intensity" value="0.5"/></PARAMETERS>)";

/** A value tree in the framework's binary form: `levels` trees named "a", each the only child of
    the one before. */
Bytes nestedTree (int levels)
{
    Bytes bytes;
    for (int i = 0; i < levels; ++i)
    {
        bytes.insert (bytes.end(), { 'a', 0, 0 }); // its type and no properties
        if (i + 1 < levels)
            bytes.insert (bytes.end(), { 1, 1 }); // one child
        else
            bytes.push_back (0);
    }
    return bytes;
}

class Vst3Boundary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (instance.isReady()) << instance.error;
        saved = instance.componentState();
        ASSERT_NE (find (saved, "VC2!"), std::string::npos);
        ASSERT_EQ (std::memcmp (saved.data() + saved.size() - markSize, trailerMark, markSize), 0) << "the framework's trailer";
    }

    DirectVst3Instance instance { quorl::test::builtBundle(), "Quorl Boundary Host" };
    Bytes saved;
};

TEST_F (Vst3Boundary, LoadsWhatTheFrameworkWritesAndRefusesFramingItWouldMisread)
{
    const SavedState parts (saved);
    const auto halfBlock = stateBlockFor (halfIntensity);
    auto fxBank = parts.assemble (halfBlock, parts.tree);
    std::memcpy (fxBank.data() + find (fxBank, "FBCh"), "FxBk", 4);
    auto chunkTooLong = parts.assemble (halfBlock, parts.tree);
    putBigEndian32 (chunkTooLong, parts.header.size() - 4, 0x7fffffff);
    auto endsInALeadByte = halfBlock;
    endsInALeadByte.insert (endsInALeadByte.end(), 20, 'x');
    endsInALeadByte.push_back (0xf0);
    const Bytes headerWithoutChunkSize (parts.header.begin(), parts.header.end() - 4);
    const Bytes wrapperCutShort (parts.header.begin(), parts.header.begin() + 10);
    Bytes manyChildren { 'J', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f };
    Bytes hugeBinary { 'J', 0, 1, 1, 'B', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 };

    struct Case
    {
        const char* what;
        Bytes state;
        bool loads;
    };
    const Case cases[] {
        { "the state as saved", saved, true },
        { "our block in the framework's framing", parts.assemble (halfBlock, parts.tree), true },
        { "our block alone, as an older host stored it", halfBlock, true },
        { "a trailer nested 50,000 levels deep", parts.assemble (halfBlock, nestedTree (50000)), false },
        { "a trailer nested 17 levels deep", parts.assemble (halfBlock, nestedTree (17)), false },
        { "a trailer whose size reaches before the state", parts.assemble (halfBlock, parts.tree, 0xffffffffffff0000ull), false },
        { "a trailer whose size is one byte too many", parts.assemble (halfBlock, parts.tree, parts.tree.size() + halfBlock.size() + 1), false },
        { "a trailer declaring 2^31 children", parts.assemble (halfBlock, manyChildren), false },
        { "a trailer declaring a 2 GB value", parts.assemble (halfBlock, hugeBinary), false },
        { "a chunk size past the end of the state", chunkTooLong, false },
        { "a VST2 bank of programs", fxBank, false },
        { "a bank header that ends before its chunk size", headerWithoutChunkSize, false },
        { "a wrapper that ends inside its header", wrapperCutShort, false },
        { "three bytes", Bytes { 'V', 'C', '2' }, false },
        { "a lead byte at the end of the framework's text", endsInALeadByte, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DirectVst3Instance fresh (quorl::test::builtBundle(), "Quorl Boundary Host");
        ASSERT_TRUE (fresh.isReady());
        const auto before = fresh.componentState();

        const auto result = fresh.setComponentState (c.state);
        fresh.tellControllerComponentState (c.state);
        fresh.setControllerState (c.state);

        if (c.loads)
        {
            EXPECT_EQ (result, Steinberg::kResultOk);
            if (c.state != saved)
            {
                EXPECT_NE (fresh.componentState(), before) << "intensity 0.5 was loaded";
            }
        }
        else
        {
            EXPECT_NE (result, Steinberg::kResultOk);
            EXPECT_EQ (fresh.componentState(), before) << "a refused state changes nothing";
        }
        for (const auto value : fresh.normalisedValues())
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << value;
    }
}

/** Every interface a host may ask either object for, and the one it must lead back to. */
TEST_F (Vst3Boundary, EveryInterfaceLeadsBackToTheObjectTheHostMade)
{
    using namespace Steinberg;
    const std::vector<std::pair<const char*, const FUID*>> componentInterfaces {
        { "IComponent", &Vst::IComponent::iid },       { "IAudioProcessor", &Vst::IAudioProcessor::iid },
        { "IUnitInfo", &Vst::IUnitInfo::iid },         { "IConnectionPoint", &Vst::IConnectionPoint::iid },
        { "IProcessContextRequirements", &Vst::IProcessContextRequirements::iid },
    };
    const std::vector<std::pair<const char*, const FUID*>> controllerInterfaces {
        { "IEditController", &Vst::IEditController::iid }, { "IEditController2", &Vst::IEditController2::iid },
        { "IMidiMapping", &Vst::IMidiMapping::iid },       { "IUnitInfo", &Vst::IUnitInfo::iid },
        { "IConnectionPoint", &Vst::IConnectionPoint::iid },
        { "IInfoListener", &Vst::ChannelContext::IInfoListener::iid },
    };

    const auto check = [] (FUnknown& object, const std::vector<std::pair<const char*, const FUID*>>& interfaces)
    {
        FUnknown* identity = nullptr;
        ASSERT_EQ (object.queryInterface (FUnknown::iid, reinterpret_cast<void**> (&identity)), kResultOk);
        for (const auto& [name, iid] : interfaces)
        {
            SCOPED_TRACE (name);
            FUnknown* asked = nullptr;
            ASSERT_EQ (object.queryInterface (*iid, reinterpret_cast<void**> (&asked)), kResultOk);
            FUnknown* back = nullptr;
            ASSERT_EQ (asked->queryInterface (FUnknown::iid, reinterpret_cast<void**> (&back)), kResultOk);
            EXPECT_EQ (back, identity);
            FUnknown* again = nullptr;
            ASSERT_EQ (asked->queryInterface (*interfaces.front().second, reinterpret_cast<void**> (&again)), kResultOk);
            EXPECT_EQ (again, static_cast<void*> (&object)) << "the first interface, asked for through this one";
            again->release();
            back->release();
            asked->release();
        }
        identity->release();
    };
    check (instance.getComponent(), componentInterfaces);
    check (instance.getController(), controllerInterfaces);
}

// Ardour hands the controller a state while holding a lock its restartComponent takes again, and
// reads every value back itself afterwards; the framework's own restart must not reach it, neither
// inside the call nor later from a thread of the plug-in's.
TEST (Vst3InArdour, IsNeverCalledBackForAStateAndReadsItsValuesAtOnce)
{
    DirectVst3Instance ardour (quorl::test::builtBundle(), "Ardour");
    ASSERT_TRUE (ardour.isReady()) << ardour.error;
    const SavedState parts (ardour.componentState());
    const auto half = parts.assemble (stateBlockFor (halfIntensity), parts.tree);
    const auto before = ardour.normalisedValues();

    ASSERT_EQ (ardour.setComponentState (half), Steinberg::kResultOk);
    ASSERT_EQ (ardour.tellControllerComponentState (half), Steinberg::kResultOk);
    EXPECT_NE (ardour.normalisedValues(), before) << "the new intensity is there when the call returns";

    // A restart held back would arrive within a few milliseconds, from the plug-in's own thread;
    // this only watches for one, while the handler is still there to receive it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    while (ardour.restartsSeen() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_EQ (ardour.restartsSeen(), 0);
    EXPECT_EQ (ardour.restartsFromOtherThreads(), 0);
    ardour.dropHandlerAndTerminateController();
}

TEST (Vst3InOtherHosts, GetTheRestartInsideTheStateCallOnTheirOwnThread)
{
    DirectVst3Instance host (quorl::test::builtBundle(), "Quorl Boundary Host");
    ASSERT_TRUE (host.isReady()) << host.error;
    const auto seen = host.restartsSeen();
    ASSERT_EQ (host.tellControllerComponentState (host.componentState()), Steinberg::kResultOk);
    EXPECT_EQ (host.restartsSeen(), seen + 1);
    EXPECT_EQ (host.restartsFromOtherThreads(), 0);
}
} // namespace
