// The VST3 module as a host sees it, through GetPluginFactory and the instance's interfaces:
// the class it describes, the answers a host's set-up needs, parameters and their texts, and
// the state, each against the VST 2.4 module where both answer the same question.

#include "FormatModules.h"
#include "core/ParameterTable.h"
#include "core/PluginIdentity.h"
#include "core/StateChunk.h"
#include "tests/support/BitView.h"
#include "tests/support/UnusualValues.h"
#include "tools/host/Vst3Host.h"
#include "vst3/Vst3View.h"

#include <gtest/gtest.h>

#include "tools/host/SharedLibrary.h"
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
// Defined only where the SSE control register exists. Elsewhere the name stays undefined, #if
// reads it as 0, and the rounding test is left out of the build.
#define VST3TEST_MXCSR 1
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>

namespace formattest {
namespace {

using namespace vst3;
using larkvane::host::asciiOf;
using larkvane::host::HostStream;
using larkvane::host::utf16Of;
using larkvane::host::Vst3Instance;

// The count as an id. Ids run from 0, so this is also the first one that names no parameter.
constexpr ParamID kParameters = larkvane::kParameterCount;
// Signed, because the stream steps it is listed with are int32_t.
constexpr auto kChunk = static_cast<int32_t>(larkvane::kChunkSize);

const std::string kModule = LARKVANE_VST3_MODULE;

// Most tests only borrow this pointer and do not release it. Vst3Module.CountsEntriesAndExits runs
// its count down to zero on purpose and takes one reference again at its end.
IPluginFactory* factory() {
    return larkvane::host::vst3Factory(kModule);
}

// Views the id's bytes in place, without a copy, so the pointer is good only as long as the Uid it
// came from.
const char* iidOf(const Uid& id) {
    return reinterpret_cast<const char*>(id.data());
}

// The 16 bytes in memory order, two digits each. The cast to unsigned char matters: where char is
// signed, 0xCD would widen to FFFFFFCD and be cut to "FF" by the three-byte buffer.
std::string hexOf(const char* bytes) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
        text += two;
    }
    return text;
}

template <std::size_t N> std::string wideField(const TChar (&field)[N]) {
    return asciiOf(field);
}

// The class ID as Linux hosts store it in sessions: the four words, each big-endian.
TEST(Vst3Factory, DescribesOneClassUnderTheIdSessionsKeep) {
    IPluginFactory* f = factory();
    PFactoryInfo info{};
    ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Moorwright");
    EXPECT_EQ(info.flags, kFactoryUnicode);
    EXPECT_EQ(f->countClasses(), 1);

    PClassInfo plain{};
    ASSERT_EQ(f->getClassInfo(0, &plain), kResultOk);
    EXPECT_EQ(hexOf(plain.cid), "0547CD82D84AE97024CE75E8F8E7CC79");
    EXPECT_STREQ(plain.category, "Audio Module Class");
    EXPECT_STREQ(plain.name, "Larkvane");
    EXPECT_EQ(plain.cardinality, kManyInstances);

    // A successful queryInterface hands over a reference, which the release at the end of the test
    // gives back.
    void* object = nullptr;
    ASSERT_EQ(f->queryInterface(iidOf(kIPluginFactory3Iid), &object), kResultOk);
    auto* f3 = static_cast<IPluginFactory3*>(object);
    PClassInfo2 full{};
    ASSERT_EQ(f3->getClassInfo2(0, &full), kResultOk);
    EXPECT_EQ(std::memcmp(full.cid, plain.cid, 16), 0);
    EXPECT_STREQ(full.subCategories, "Fx|Distortion|Stereo");
    EXPECT_STREQ(full.vendor, "Moorwright");
    EXPECT_STREQ(full.version, larkvane::kVersionText);
    PClassInfoW wide{};
    ASSERT_EQ(f3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(std::memcmp(wide.cid, plain.cid, 16), 0);
    EXPECT_EQ(wideField(wide.name), "Larkvane");
    EXPECT_EQ(wideField(wide.vendor), "Moorwright");
    EXPECT_EQ(wideField(wide.version), larkvane::kVersionText);
    EXPECT_STREQ(wide.subCategories, "Fx|Distortion|Stereo");
    // With one class only index 0 is valid: 1 is the first past the end, and -1 catches a check
    // that tests the upper bound alone.
    for (const int32_t index : {1, -1, 1000}) {
        EXPECT_NE(f->getClassInfo(index, &plain), kResultOk);
        EXPECT_NE(f3->getClassInfo2(index, &full), kResultOk);
        EXPECT_NE(f3->getClassInfoUnicode(index, &wide), kResultOk);
    }
    EXPECT_NE(f->getFactoryInfo(nullptr), kResultOk);
    EXPECT_NE(f->getClassInfo(0, nullptr), kResultOk);
    f3->release();
}

// Hosts enter and leave the module more than once; leaving more often than entering is refused,
// and the factory's count never goes below zero.
TEST(Vst3Module, CountsEntriesAndExits) {
    IPluginFactory* f = factory(); // entered once by the test host
    // Opened again, as a second host in the process would: the same module, one more reference.
    const larkvane::host::SharedLibrary module(kModule);
    ASSERT_TRUE(module.isOpen()) << module.error();
    // ModuleEntry takes the handle of the loaded library on Linux, so the raw handle is passed on.
    void* library = module.handle();
    auto entry = reinterpret_cast<bool (*)(void*)>(module.symbol("ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(module.symbol("ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module.symbol("GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && exit != nullptr && getFactory != nullptr);
    // The count goes from the test host's 1 to 2 here, then to 1 and 0 with the two exits, and the
    // third exit is refused.
    EXPECT_TRUE(entry(library));
    EXPECT_TRUE(exit());
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
    // Restores the one entry the test host holds, since other tests in the same process use the
    // module too.
    EXPECT_TRUE(entry(library));
    EXPECT_EQ(getFactory(), f);
    // Runs the count down past whatever references are held. Had it gone below zero, the addRef
    // after the loop would return something other than 1. The factory must still answer at zero,
    // as countClasses shows.
    for (int i = 0; i < 4; ++i) {
        f->release();
    }
    EXPECT_EQ(f->release(), 0u);
    EXPECT_EQ(f->addRef(), 1u);
    EXPECT_EQ(f->countClasses(), 1);
}

TEST(Vst3Factory, MakesOnlyItsClassAndOnlyWithAnInterfaceItHas) {
    IPluginFactory* f = factory();
    PClassInfo info{};
    ASSERT_EQ(f->getClassInfo(0, &info), kResultOk);
    // An id that differs from the real one in a single bit of its last byte, so a comparison that
    // stops early would take it for the plug-in's class.
    char otherClass[16];
    std::memcpy(otherClass, info.cid, 16);
    otherClass[15] ^= 1;
    // Starts out non-null, so the null check after the call proves that a refused createInstance
    // clears the pointer and does not merely leave it alone.
    void* object = &info;
    EXPECT_EQ(f->createInstance(otherClass, iidOf(kIComponentIid), &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    object = &info;
    // The right class with an interface the object lacks: the call has to fail as a whole and give
    // no object back.
    EXPECT_EQ(f->createInstance(info.cid, iidOf(kIPlugViewIid), &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(f->createInstance(nullptr, iidOf(kIComponentIid), &object), kNoInterface);
    // With nowhere to store the result the error is kInvalidArgument, not kNoInterface.
    EXPECT_EQ(f->createInstance(info.cid, iidOf(kIComponentIid), nullptr), kInvalidArgument);
    // A host may ask for the controller first.
    ASSERT_EQ(f->createInstance(info.cid, iidOf(kIEditControllerIid), &object), kResultOk);
    auto* controller = static_cast<IEditController*>(object);
    EXPECT_EQ(controller->getParameterCount(), larkvane::kParameterCount);
    // A return of 0 shows that createInstance gave out exactly one reference and that asking for
    // the controller first leaves none behind.
    EXPECT_EQ(controller->release(), 0u);
}

// Every interface leads back to the one object; the controller is that object, not a class of
// its own.
TEST(Vst3Instance, IsComponentProcessorAndControllerInOne) {
    Vst3Instance plugin(kModule);
    IComponent* component = plugin.component();
    // The object's identity is its FUnknown pointer. Pointers to its other interfaces may differ
    // in address even on the same object, so each is first queried back to FUnknown and only then
    // compared with root.
    void* root = nullptr;
    ASSERT_EQ(component->queryInterface(iidOf(kFUnknownIid), &root), kResultOk);
    for (const Uid& iid : {kIPluginBaseIid, kIComponentIid, kIAudioProcessorIid,
                           kIEditControllerIid, kIProcessContextRequirementsIid}) {
        void* object = nullptr;
        ASSERT_EQ(component->queryInterface(iidOf(iid), &object), kResultOk);
        void* back = nullptr;
        ASSERT_EQ(static_cast<FUnknown*>(object)->queryInterface(iidOf(kFUnknownIid), &back),
                  kResultOk);
        EXPECT_EQ(back, root);
        // Both successful queries added a reference, and both are returned before the next
        // interface is tried.
        static_cast<FUnknown*>(back)->release();
        static_cast<FUnknown*>(object)->release();
    }
    // IEditControllerHostEditing is asked for thousands of times by Ardour: answered no.
    for (const Uid& iid : {kIPlugViewIid, kIComponentHandlerIid, kIBStreamIid,
                           kIEditControllerHostEditingIid, kIRunLoopIid}) {
        // Any non-null address will do: the refusal has to overwrite it with null.
        void* object = &root;
        EXPECT_EQ(component->queryInterface(iidOf(iid), &object), kNoInterface);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(component->queryInterface(iidOf(kIComponentIid), nullptr), kInvalidArgument);
    static_cast<FUnknown*>(root)->release();

    // Only the answer is checked, not the bytes. Anything but kResultTrue tells a host that there
    // is no separate controller class, and it then queries the component for IEditController.
    TUID controllerClass;
    std::memset(controllerClass, 0x55, sizeof controllerClass);
    EXPECT_NE(component->getControllerClassId(controllerClass), kResultTrue);
    // Ardour initializes and terminates the one object as component and again as controller.
    EXPECT_EQ(plugin.controller()->initialize(nullptr), kResultOk);
    EXPECT_EQ(plugin.controller()->terminate(), kResultOk);
    EXPECT_EQ(plugin.controller()->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(plugin.controller()->createView(nullptr), nullptr);

    // A result of 0 sets no requirement flag, so a host need not fill in tempo, position or other
    // context fields for this plug-in.
    void* requirements = nullptr;
    ASSERT_EQ(component->queryInterface(iidOf(kIProcessContextRequirementsIid), &requirements),
              kResultOk);
    EXPECT_EQ(
        static_cast<IProcessContextRequirements*>(requirements)->getProcessContextRequirements(),
        0u);
    static_cast<FUnknown*>(requirements)->release();
    EXPECT_EQ(plugin.processor()->getLatencySamples(), 0u);
    // The dither never stops, so neither does the output.
    EXPECT_EQ(plugin.processor()->getTailSamples(), 0xFFFFFFFFu);
}

// The one flag is the expected outcome for getBusInfo, activateBus and, for audio,
// getBusArrangement, so the three calls cannot disagree about which buses exist.
struct BusCase {
    int32_t type, direction, index;
    bool exists;
};

TEST(Vst3Instance, HasOneStereoMainBusEachWayAndNothingElse) {
    Vst3Instance plugin(kModule);
    IComponent* c = plugin.component();
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    // 7 is no media type at all. The answer is a count of 0, not an error code.
    EXPECT_EQ(c->getBusCount(7, kInput), 0);
    // The refused rows each break one thing: an index past the end, a negative index, the event
    // type, and a direction that is neither input nor output.
    const BusCase cases[] = {
        {kAudio, kInput, 0, true},    {kAudio, kOutput, 0, true}, {kAudio, kInput, 1, false},
        {kAudio, kOutput, -1, false}, {kEvent, kInput, 0, false}, {kAudio, 2, 0, false},
    };
    for (const BusCase& bus : cases) {
        SCOPED_TRACE(testing::Message() << bus.type << "/" << bus.direction << "/" << bus.index);
        BusInfo info{};
        EXPECT_EQ(c->getBusInfo(bus.type, bus.direction, bus.index, info) == kResultTrue,
                  bus.exists);
        EXPECT_EQ(c->activateBus(bus.type, bus.direction, bus.index, 1) == kResultTrue, bus.exists);
        SpeakerArrangement arrangement = 0;
        // getBusArrangement takes no media type. Asked for the event row, it would find the audio
        // input at index 0 and contradict that row's exists = false.
        if (bus.type == kAudio) {
            EXPECT_EQ(plugin.processor()->getBusArrangement(bus.direction, bus.index,
                                                            arrangement) == kResultTrue,
                      bus.exists);
        }
        if (bus.exists) {
            EXPECT_EQ(info.mediaType, kAudio);
            EXPECT_EQ(info.direction, bus.direction);
            EXPECT_EQ(info.channelCount, 2);
            EXPECT_EQ(info.busType, kMain);
            EXPECT_EQ(info.flags, kDefaultActive);
            EXPECT_FALSE(asciiOf(info.name).empty());
            EXPECT_EQ(arrangement, kStereo);
        }
    }
}

// Vectors, so that a row can also give the wrong number of buses, none included.
struct ArrangementCase {
    std::vector<SpeakerArrangement> inputs, outputs;
    bool accepted;
};

TEST(Vst3Instance, AcceptsStereoBothWaysOnlyAndSaysSoForTheRest) {
    Vst3Instance plugin(kModule);
    // An arrangement has one bit per speaker, so a single bit is one channel. By the same rule the
    // rows with 0 and 7 below stand for no speaker and three speakers.
    constexpr SpeakerArrangement kMono = SpeakerArrangement{1} << 19;
    const ArrangementCase cases[] = {
        {{kStereo}, {kStereo}, true},
        {{kMono}, {kMono}, false},
        {{kMono}, {kStereo}, false},
        {{kStereo}, {kMono}, false},
        {{kStereo, kStereo}, {kStereo}, false},
        {{}, {kStereo}, false},
        {{kStereo}, {}, false},
        {{0}, {0}, false},
        {{7}, {7}, false},
    };
    for (const ArrangementCase& a : cases) {
        // Copied because the call takes pointers to non-const and the table is const. Empty lists
        // are passed as null with a count of 0, so the module must look at the count before it
        // reads.
        std::vector<SpeakerArrangement> in = a.inputs, out = a.outputs;
        EXPECT_EQ(plugin.processor()->setBusArrangements(
                      in.empty() ? nullptr : in.data(), static_cast<int32_t>(in.size()),
                      out.empty() ? nullptr : out.data(),
                      static_cast<int32_t>(out.size())) == kResultTrue,
                  a.accepted);
        SpeakerArrangement kept = 0;
        ASSERT_EQ(plugin.processor()->getBusArrangement(kOutput, 0, kept), kResultTrue);
        EXPECT_EQ(kept, kStereo); // a refused arrangement leaves the stereo buses
    }
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample64), kResultTrue);
    // The valid sizes are 0 and 1. 2 is the next value up, and 32 is a bit width mistaken for the
    // constant. setupProcessing has to refuse what canProcessSampleSize refuses.
    for (const int32_t size : {2, -1, 32}) {
        EXPECT_EQ(plugin.processor()->canProcessSampleSize(size), kResultFalse);
        ProcessSetup setup{kRealtime, size, 512, 44100.0};
        EXPECT_NE(plugin.processor()->setupProcessing(setup), kResultOk);
    }
}

TEST(Vst3Parameters, ListTheTableAsAutomatableValuesFromZeroToOne) {
    Vst3Instance plugin(kModule);
    IEditController* c = plugin.controller();
    ASSERT_EQ(c->getParameterCount(), larkvane::kParameterCount);
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        const larkvane::ParameterInfo& row = larkvane::kParameterTable[i];
        vst3::ParameterInfo info;
        // Filled with a pattern so that a field the module leaves unwritten is noticed: stepCount,
        // for example, would read 0x77777777 and not 0.
        std::memset(&info, 0x77, sizeof info);
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(asciiOf(info.title), row.name);
        EXPECT_EQ(asciiOf(info.shortTitle), row.name);
        EXPECT_EQ(asciiOf(info.units), "");
        EXPECT_EQ(info.stepCount, 0);
        // Every float is exact as a double, so the widened default can be compared with == here
        // and below.
        EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(row.defaultValue));
        EXPECT_EQ(info.flags, kCanAutomate);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(c->getParamNormalized(info.id), static_cast<double>(row.defaultValue));
        // Normalized and plain values share one scale, so both conversions return their argument
        // unchanged.
        EXPECT_EQ(c->normalizedParamToPlain(info.id, 0.25), 0.25);
        EXPECT_EQ(c->plainParamToNormalized(info.id, 0.75), 0.75);
    }
    // The index is signed, so invalid ones can lie on either side of the table.
    for (const int32_t index : larkvane::test::kInvalidParameterIndexes) {
        vst3::ParameterInfo info{};
        EXPECT_EQ(c->getParameterInfo(index, info), kInvalidArgument);
    }
}

// Ids that name no parameter: read as 0, change nothing, get no text.
TEST(Vst3Parameters, UnknownIdsChangeNothing) {
    Vst3Instance plugin(kModule);
    IEditController* c = plugin.controller();
    // The first two lie just past the table. The last two turn negative when converted to int32_t,
    // 0xFFFFFFFF to -1, and would pass a signed check against the upper bound alone.
    for (const ParamID id : {kParameters, kParameters + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(c->setParamNormalized(id, 0.5), kInvalidArgument);
        EXPECT_EQ(c->getParamNormalized(id), 0.0);
        String128 text;
        // Marks the text, as 0.25 marks the value below, so that a refused call that still writes
        // its output is caught.
        text[0] = u'x';
        EXPECT_EQ(c->getParamStringByValue(id, 0.5, text), kInvalidArgument);
        EXPECT_EQ(text[0], u'x');
        std::u16string typed = utf16Of("0.5");
        ParamValue value = 0.25;
        EXPECT_EQ(c->getParamValueByString(id, typed.data(), value), kInvalidArgument);
        EXPECT_EQ(value, 0.25);
    }
    // After all the refused writes every real parameter still has its default, so no unknown id
    // was wrapped or clamped onto a valid one.
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        EXPECT_EQ(c->getParamNormalized(static_cast<ParamID>(i)),
                  static_cast<double>(larkvane::kParameterTable[i].defaultValue));
    }
}

// Any value a host sets is kept as the float a VST 2.4 host would set, and shown with the VST
// 2.4 module's text, within the String128 it was given.
TEST(Vst3Parameters, ValuesAndTextsAreThoseOfTheVst2Module) {
    // A failed ASSERT returns from the lambda only. The join makes sure that nothing in it
    // outlives the test.
    std::thread([] {
        Vst3Instance plugin(kModule);
        VstInstance reference(44100.0f);
        IEditController* c = plugin.controller();
        std::vector<double> values(std::begin(larkvane::test::kUnusualParameterValues),
                                   std::end(larkvane::test::kUnusualParameterValues));
        // Values that exist only as doubles: 0.1 and 1/3 must be rounded to a float, 1e300 and
        // -1e300 lie beyond the float range, 1e-310 is below the smallest float, and 0.5 + 1e-12
        // is nearest to 0.5f.
        values.insert(values.end(), {0.1, 1.0 / 3.0, 1e300, -1e300, 1e-310, 0.5 + 1e-12});
        for (int32_t index = 0; index < larkvane::kParameterCount; ++index) {
            for (const double value : values) {
                SCOPED_TRACE(testing::Message() << "parameter " << index << " = " << value);
                const ParamID id = static_cast<ParamID>(index);
                ASSERT_EQ(c->setParamNormalized(id, value), kResultOk);
                reference.setParameter(index, static_cast<float>(value));
                const float stored = reference.getParameter(index);
                // Compared by bits, since NaN is unequal to itself and -0.0 would pass for 0.0.
                EXPECT_EQ(larkvane::test::bitsOf(static_cast<float>(c->getParamNormalized(id))),
                          larkvane::test::bitsOf(stored));

                // A String128 holds 128 characters. The text gets elements 1 to 128, and elements
                // 0 and 129 are guards that show a write outside it on either side.
                TChar guarded[130];
                std::fill(std::begin(guarded), std::end(guarded), u'\xAAAA');
                // The call gets the host's double, while the reference shows its stored float, so
                // the two texts agree only if the value is narrowed to float before it is
                // formatted.
                ASSERT_EQ(c->getParamStringByValue(id, value, guarded + 1), kResultOk);
                EXPECT_EQ(asciiOf(guarded + 1), reference.parameterDisplay(index));
                EXPECT_EQ(guarded[0], u'\xAAAA');
                EXPECT_EQ(guarded[129], u'\xAAAA');
            }
        }
    }).join();
}

#if VST3TEST_MXCSR
// A host's thread may round toward zero and flush subnormals; the values it sends still become
// the nearest floats, as a VST 2.4 host in the standard mode would set them, and the host gets
// its mode and flags back.
TEST(Vst3Parameters, ValuesRoundToNearestWhateverTheHostsMode) {
    Vst3Instance plugin(kModule);
    // Parameter 1 gets 0.1, parameter 2 NaN and parameter 3 a value too large for a float, so
    // converting them would leave overflow and inexact flags behind if the module did not restore
    // the register.
    larkvane::host::HostParameterChanges changes(
        {{1, 0, 0.1}, {2, 0, std::numeric_limits<double>::quiet_NaN()}, {3, 0, 1e300}});
    // No buffers and no frames: a call that carries parameter changes only.
    vst3::ProcessData flush = larkvane::host::processData<float>(nullptr, nullptr, 0, &changes);
    // 44100.1 has no exact float either, so narrowing the rate would set the inexact flag as well.
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.1};
    // In order: all exceptions masked, round toward zero, flush to zero, denormals are zero, and
    // the invalid flag already raised. That flag has to survive too, so clearing all flags on
    // return would fail the test.
    const uint32_t hostMode = 0x1F80u | 0x6000u | 0x8000u | 0x0040u | 0x0001u;
    const uint32_t saved = _mm_getcsr();
    // Between here and the restore only the three calls run. Their results are kept and checked
    // afterwards, so that the test framework never works in the changed mode.
    _mm_setcsr(hostMode);
    const tresult set = plugin.controller()->setParamNormalized(0, 0.1);
    const tresult processed = plugin.processor()->process(flush);
    const tresult setUp = plugin.processor()->setupProcessing(setup);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(set, kResultOk);
    EXPECT_EQ(processed, kResultOk);
    EXPECT_EQ(setUp, kResultOk);
    EXPECT_EQ(after, hostMode);
    // Parameter 0 went through setParamNormalized and parameter 1 through process, one for each
    // path. The nearest float to 0.1 is 0x3DCCCCCD, while rounding toward zero would give
    // 0x3DCCCCCC.
    for (const ParamID id : {0u, 1u}) {
        EXPECT_EQ(
            larkvane::test::bitsOf(static_cast<float>(plugin.controller()->getParamNormalized(id))),
            larkvane::test::bitsOf(0.1f));
    }
}
#endif

struct TypedCase {
    const char* text;
    tresult result;
    double value; // when accepted
};

// What a user types, or a text the plug-in showed, back to a value within 0 to 1.
TEST(Vst3Parameters, TypedTextsBecomeValuesWithinTheRange) {
    Vst3Instance plugin(kModule);
    // Numbers out of range are clamped, infinities included: "2" gives 1 and "-inf" gives 0. NaN
    // has no nearest end and is refused. "0.600000" comes back as 0.6f widened, about 0.60000002,
    // because the parsed value passes through a float.
    const TypedCase cases[] = {
        {"0.5", kResultOk, 0.5},
        {" .25 ", kResultOk, 0.25},
        {"1", kResultOk, 1.0},
        {"5e-1", kResultOk, 0.5},
        {"0.600000", kResultOk, static_cast<double>(0.6f)},
        {"2", kResultOk, 1.0},
        {"-1", kResultOk, 0.0},
        {"inf", kResultOk, 1.0},
        {"-inf", kResultOk, 0.0},
        {"1.0e+07", kResultOk, 1.0},
        {"nan", kResultFalse, 0.0},
        {"", kResultFalse, 0.0},
        {"abc", kResultFalse, 0.0},
        {"0.5x", kResultFalse, 0.0},
    };
    for (const TypedCase& typed : cases) {
        SCOPED_TRACE(typed.text);
        std::u16string text = utf16Of(typed.text);
        // Lies outside 0 to 1, so no accepted text can produce it, and a refused one must leave it
        // as it is.
        ParamValue value = -7.0;
        EXPECT_EQ(plugin.controller()->getParamValueByString(0, text.data(), value), typed.result);
        EXPECT_EQ(value, typed.result == kResultOk ? typed.value : -7.0);
    }
    // Not ASCII, longer than any String128, or missing.
    std::u16string accented = u"0.5\u00e9";
    // 300 characters where a String128 holds 128. The digits alone would be a valid number, so it
    // is the length that has to be refused.
    std::u16string endless(300, u'1');
    ParamValue value = -7.0;
    EXPECT_NE(plugin.controller()->getParamValueByString(0, accented.data(), value), kResultOk);
    EXPECT_NE(plugin.controller()->getParamValueByString(0, endless.data(), value), kResultOk);
    EXPECT_NE(plugin.controller()->getParamValueByString(0, nullptr, value), kResultOk);
    EXPECT_EQ(value, -7.0);
}

// Narrowing loses nothing here, as the controller keeps floats and only widens them to answer.
std::vector<float> valuesOf(IEditController* c) {
    std::vector<float> values;
    values.reserve(larkvane::kParameterCount);
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        values.push_back(static_cast<float>(c->getParamNormalized(static_cast<ParamID>(i))));
    }
    return values;
}

// Equal only if every bit is, so NaN matches the same NaN and 0.0 differs from -0.0. The sizes are
// compared first, which keeps memcmp within both vectors.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Gives both modules the same floats, so their chunks can be compared byte for byte. values must
// hold at least kParameterCount entries.
void setAll(IEditController* c, VstInstance& reference, const std::vector<float>& values) {
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        c->setParamNormalized(static_cast<ParamID>(i), values[i]);
        reference.setParameter(i, values[i]);
    }
}

// The VST 2.4 module's chunk, through streams that move a few bytes per call, in both
// directions and through either interface.
TEST(Vst3State, IsTheVst2ChunkThroughStreamsOfAnyStep) {
    std::thread([] {
        VstInstance reference(44100.0f);
        Vst3Instance saver(kModule);
        // All ten values differ, so two parameters stored in each other's place would show.
        const std::vector<float> setting = {0.1f, 0.9f,  0.0f,  1.0f, 0.33f,
                                            0.5f, 0.25f, 0.75f, 0.6f, 0.05f};
        setAll(saver.controller(), reference, setting);
        const std::vector<uint8_t> expected = reference.chunk();
        ASSERT_EQ(expected.size(), larkvane::kChunkSize);
        // The module has to loop until all bytes have moved: kChunk - 1 leaves a single byte for a
        // second call, while kChunk fits in one.
        for (const int32_t step : {1, 3, 7, kChunk - 1, kChunk, 1000}) {
            SCOPED_TRACE(testing::Message() << step << " bytes per call");
            HostStream saved({}, step);
            ASSERT_EQ(saver.component()->getState(&saved), kResultOk);
            EXPECT_EQ(saved.bytes(), expected);
            HostStream again({}, step);
            ASSERT_EQ(saver.controller()->getState(&again), kResultOk);
            EXPECT_EQ(again.bytes(), expected);

            for (int via = 0; via < 3; ++via) {
                // A new instance for every path, still at its defaults, so an earlier restore
                // cannot hide one that did nothing.
                Vst3Instance loader(kModule);
                HostStream stream(expected, step);
                IEditController* c = loader.controller();
                const tresult result = via == 0   ? loader.component()->setState(&stream)
                                       : via == 1 ? c->setComponentState(&stream)
                                                  : c->setState(&stream);
                EXPECT_EQ(result, kResultOk);
                EXPECT_TRUE(sameBits(valuesOf(c), setting));
                EXPECT_FALSE(stream.misused());
            }
        }
    }).join();
}

struct BadStateCase {
    const char* name;
    std::size_t size;
    int32_t failFromCall; // -1: the stream never refuses
};

// A stream with fewer or more bytes than the chunk, or one that stops answering, restores
// nothing and says so.
TEST(Vst3State, ShortLongOrUnreadableStateChangesNothing) {
    Vst3Instance plugin(kModule);
    IEditController* c = plugin.controller();
    for (int32_t i = 0; i < larkvane::kParameterCount; ++i) {
        // Multiples of 0.125 are exact in a float. They run from 0 to 0.875 and start again at
        // index 8.
        c->setParamNormalized(static_cast<ParamID>(i), 0.125 * (i % 8));
    }
    const std::vector<float> before = valuesOf(c);
    const BadStateCase cases[] = {
        {"empty", 0, -1},
        {"one byte", 1, -1},
        {"one short", larkvane::kChunkSize - 1, -1},
        {"one long", larkvane::kChunkSize + 1, -1},
        {"two chunks", 2 * larkvane::kChunkSize, -1},
        {"refused at once", larkvane::kChunkSize, 0},
        {"refused midway", larkvane::kChunkSize, 3},
    };
    for (const BadStateCase& bad : cases) {
        SCOPED_TRACE(bad.name);
        for (int via = 0; via < 3; ++via) {
            // Four bytes of 0x3E make a float of about 0.186, in range but equal to none of the
            // values set above, so even a partial restore would show. At 4 bytes per call,
            // "refused midway" fails after three whole values, so the module must collect the full
            // chunk before it applies any.
            HostStream stream(std::vector<uint8_t>(bad.size, 0x3E), 4);
            stream.failFromCall(bad.failFromCall);
            const tresult result = via == 0   ? plugin.component()->setState(&stream)
                                   : via == 1 ? c->setComponentState(&stream)
                                              : c->setState(&stream);
            EXPECT_EQ(result, kResultFalse);
            EXPECT_TRUE(sameBits(valuesOf(c), before));
        }
    }
    EXPECT_EQ(plugin.component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(c->setComponentState(nullptr), kResultFalse);
    EXPECT_EQ(plugin.component()->getState(nullptr), kResultFalse);
    EXPECT_TRUE(sameBits(valuesOf(c), before));
    // Refused at the first call and again after two successful ones: a save cut short has to be
    // reported, not only one that never began.
    for (const int32_t failFrom : {0, 2}) {
        HostStream refusing({}, 8);
        refusing.failFromCall(failFrom);
        EXPECT_EQ(plugin.component()->getState(&refusing), kResultFalse);
    }
}

// A chunk of values outside 0 to 1, NaN among them, restores as the VST 2.4 module restores it.
TEST(Vst3State, OddValuesInAChunkRestoreAsInTheVst2Module) {
    std::thread([] {
        VstInstance reference(44100.0f);
        Vst3Instance plugin(kModule);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Besides the infinities and both NaN signs, the list has -0.0, the smallest subnormal
        // (1e-45f) and the first float above 1 (1.0000001f).
        const float odd[larkvane::kParameterCount] = {
            2.0f,  -1.0f,  nan,        -nan, larkvane::test::kInfinity,
            -0.0f, 1e-45f, 1.0000001f, 0.5f, -larkvane::test::kInfinity};
        std::vector<uint8_t> chunk(larkvane::kChunkSize);
        std::memcpy(chunk.data(), odd, sizeof odd); // little-endian, as the chunk is
        reference.setChunk(chunk);
        HostStream stream(chunk, 5);
        ASSERT_EQ(plugin.component()->setState(&stream), kResultOk);
        // Compared with what the reference holds after its own restore, not with odd, so the test
        // asks for the same treatment in both modules without fixing what it is.
        EXPECT_TRUE(sameBits(valuesOf(plugin.controller()), reference.parameters()));
    }).join();
}

} // namespace
} // namespace formattest
