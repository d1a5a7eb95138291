/*
 * Writes small emitter files to a temporary directory, loads them as particle systems and watches
 * the particles while the clock runs. The directory is set as the asset root, so files are named
 * relative to it. A log capture made before loading shows whether a bad file or value is reported
 * exactly once. Other tests compare two bursts particle by particle, which works because equal
 * settings must yield equal bursts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.hpp"
#include "engine/Action.hpp"
#include "engine/ParticleSystem.hpp"

using namespace engine;
using enginetest::EngineTest;
using enginetest::LogCapture;

namespace {

// Sixty particles over 0.3 s, each living 0.8 to 1.2 s; the timings in the first test follow from
// these numbers. The nested dictionary is there to be passed over: the file must still count as
// valid, with no warning.
constexpr const char* Burst = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>60</real>
<key>duration</key><real>0.3</real>
<key>particleLifespan</key><real>1.0</real>
<key>particleLifespanVariance</key><real>0.2</real>
<key>angle</key><real>90</real><key>angleVariance</key><real>360</real>
<key>speed</key><real>200</real><key>speedVariance</key><real>50</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-100</real>
<key>startParticleSize</key><real>30</real><key>finishParticleSize</key><real>5</real>
<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>
<key>finishColorAlpha</key><real>0</real>
<key>textureFileName</key><string>dot.png</string>
<key>nested</key><dict><key>x</key><real>1</real></dict>
</dict></plist>
)";

class ParticleSystemTest : public EngineTest {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // directories.
        dir = std::filesystem::temp_directory_path() /
              ("particles-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        engine.textureCache().setAssetRoot(dir);
        scene = stage();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is complete on disk
        // before a test loads it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::filesystem::path dir;
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(ParticleSystemTest, EmitsABurstAndAgesItAway) {
    write("burst.plist", Burst);
    LogCapture log;
    auto owned = ParticleSystem::create("burst.plist");
    ASSERT_TRUE(owned->isValid());
    EXPECT_EQ(owned->maxParticles(), 60);
    owned->runAction(sequence(delay(3.0f), removeSelf()));
    ParticleSystem* p = scene->addChild(std::move(owned), 50);
    p->setScale(0.5f);
    clock.runFor(0.1);
    // At an even rate, 0.1 s out of 0.3 s would give about 20 particles; 10 leaves room for a
    // first frame without a delta.
    EXPECT_GT(p->particles().size(), 10u);
    clock.runFor(0.25);
    // About 0.35 s have passed, beyond the 0.3 s duration, yet short of the 0.8 s after which the
    // first particle may die.
    EXPECT_FALSE(p->isEmitting());
    EXPECT_LE(p->particles().size(), 60u);
    EXPECT_GE(p->particles().size(), 50u);
    clock.runFor(1.3);
    // The last particles appear by 0.3 s and live at most 1.2 s, so all are gone by 1.5 s; the
    // clock stands near 1.65 s.
    EXPECT_TRUE(p->particles().empty()) << "every particle lives about a second";
    clock.runFor(1.5);
    // The system has been destroyed by now, so its pointer must not be used from here on.
    EXPECT_TRUE(scene->children().empty()) << "removed itself after 3 s";
    // The picture is missing here: that is the texture cache's one line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("dot.png"), std::string::npos);
}

TEST_F(ParticleSystemTest, SameFileSameBurst) {
    write("burst.plist", Burst);
    ParticleSystem* a = scene->addChild(ParticleSystem::create("burst.plist"));
    ParticleSystem* b = scene->addChild(ParticleSystem::create("burst.plist"));
    clock.runFor(0.2);
    // Equal counts are required first, since the loop uses one index for both lists.
    ASSERT_EQ(a->particles().size(), b->particles().size());
    for (std::size_t i = 0; i < a->particles().size(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    }
}

TEST_F(ParticleSystemTest, AMissingOrMalformedFileLogsOnceAndEmitsNothing) {
    write("broken.plist", "this is <not xml");
    for (const char* file : {"missing.plist", "broken.plist"}) {
        // A new capture per file starts the count at zero. The system from the previous pass is
        // still in the scene and must stay silent too.
        LogCapture log;
        auto owned = ParticleSystem::create(file);
        // Loading never yields null: a bad file gives an object that is marked invalid and can
        // still be added and run.
        ASSERT_NE(owned, nullptr);
        EXPECT_FALSE(owned->isValid());
        ParticleSystem* p = scene->addChild(std::move(owned));
        clock.runFor(0.5);
        EXPECT_TRUE(p->particles().empty()) << file;
        ASSERT_EQ(log.lines().size(), 1u) << file;
        EXPECT_EQ(log.lines()[0].priority, LogPriority::Error);
        EXPECT_NE(log.lines()[0].text.find(file), std::string::npos) << log.lines()[0].text;
    }
}

namespace {

std::string emitter(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" +
           dictBody + "\n</dict></plist>\n";
}

// The one warning the reader gives for a key, naming the file and the key.
void expectOneWarning(const LogCapture& log, const std::filesystem::path& file,
                      const std::string& key) {
    const auto lines = log.lines();
    // A fatal assertion leaves only this helper, not the calling test, and it needs a function
    // that returns void. It also protects the indexing below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, LogPriority::Warn);
    EXPECT_EQ(lines[0].tag, "particles");
    // The path and the key are looked for with their quotes, so a longer name that merely contains
    // the key does not match.
    EXPECT_NE(lines[0].text.find("\"" + file.string() + "\""), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("\"" + key + "\""), std::string::npos) << lines[0].text;
}

}  // namespace

TEST_F(ParticleSystemTest, TheParticleCountIsCutToItsRangeWithOneWarning) {
    constexpr int Max = ParticleSystem::MaxParticles;
    // Fractions are dropped without a warning (60.75 gives 60), while values outside 0 to the
    // maximum are cut to the nearer end with one. Not-a-number gives 0. Values such as 3e9 or
    // 1e300 do not fit an int, so the range has to be applied before any conversion.
    const struct {
        const char* value;
        int count;
        bool warned;
    } cases[] = {
        {"<real>60</real>", 60, false},
        {"<real>60.75</real>", 60, false},
        {"<integer>10000</integer>", Max, false},
        {"<real>10001</real>", Max, true},
        {"<real>4e8</real>", Max, true},
        {"<real>1e9</real>", Max, true},
        {"<real>3e9</real>", Max, true},
        {"<integer>9223372036854775807</integer>", Max, true},
        {"<real>1e300</real>", Max, true},
        {"<real>inf</real>", Max, true},
        {"<real>-inf</real>", 0, true},
        {"<real>nan</real>", 0, true},
        {"<integer>-5</integer>", 0, true},
        {"<real>-3e9</real>", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same file name is written anew in each pass, so the expected counts hold only if
        // loading reads the file again.
        write("count.plist", emitter(std::string("<key>maxParticles</key>") + c.value));
        LogCapture log;
        auto owned = ParticleSystem::create("count.plist");
        ASSERT_TRUE(owned->isValid());
        EXPECT_EQ(owned->maxParticles(), c.count);
        ParticleSystem* p = scene->addChild(std::move(owned));
        clock.runFor(0.5);
        EXPECT_LE(p->particles().size(), static_cast<std::size_t>(c.count));
        if (c.warned) {
            // The log is checked after half a second of running, so a warning repeated per frame
            // would be caught as well.
            expectOneWarning(log, dir / "count.plist", "maxParticles");
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // Removing the system keeps earlier passes from running along during the later ones.
        p->removeFromParent();
    }
}

// Every float the emitter keeps: a value that float cannot hold reads as absent, so the burst
// is the one the same file without that key makes.
TEST_F(ParticleSystemTest, AFloatThatDoesNotFitReadsAsAbsentWithOneWarning) {
    // 31 keys with 5 values each make 155 files, so each run is kept to 0.1 s.
    const char* keys[] = {
        "duration",
        "particleLifespan",
        "particleLifespanVariance",
        "angle",
        "angleVariance",
        "speed",
        "speedVariance",
        "gravityx",
        "gravityy",
        "sourcePositionVariancex",
        "sourcePositionVariancey",
        "startParticleSize",
        "startParticleSizeVariance",
        "finishParticleSize",
        "finishParticleSizeVariance",
        "startColorRed",
        "startColorGreen",
        "startColorBlue",
        "startColorAlpha",
        "startColorVarianceRed",
        "startColorVarianceGreen",
        "startColorVarianceBlue",
        "startColorVarianceAlpha",
        "finishColorRed",
        "finishColorGreen",
        "finishColorBlue",
        "finishColorAlpha",
        "finishColorVarianceRed",
        "finishColorVarianceGreen",
        "finishColorVarianceBlue",
        "finishColorVarianceAlpha",
    };
    const std::string count = "<key>maxParticles</key><real>20</real>";
    write("plain.plist", emitter(count));
    ParticleSystem* plain = scene->addChild(ParticleSystem::create("plain.plist"));
    clock.runFor(0.1);
    // This is a copy, because the system that owns the particles is removed before the comparisons
    // start.
    const std::vector<Particle> expected = plain->particles();
    // An empty baseline would let the loops below pass without comparing anything.
    ASSERT_FALSE(expected.empty());
    plain->removeFromParent();

    for (const char* key : keys) {
        // 1e39 is a finite double but lies above the largest float, about 3.4e38, so a check for
        // infinity made before narrowing would miss it.
        for (const char* value : {"nan", "inf", "-inf", "1e39", "-1e39"}) {
            SCOPED_TRACE(std::string(key) + " " + value);
            write("odd.plist", emitter(count + "<key>" + key + "</key><real>" + value + "</real>"));
            LogCapture log;
            ParticleSystem* p = scene->addChild(ParticleSystem::create("odd.plist"));
            clock.runFor(0.1);
            expectOneWarning(log, dir / "odd.plist", key);
            // The baseline came from a file of another name, so a burst may depend on the settings
            // but not on what the file is called.
            ASSERT_EQ(p->particles().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(p->particles()[i].position, expected[i].position);
                EXPECT_EQ(p->particles()[i].size, expected[i].size);
                EXPECT_EQ(p->particles()[i].color[3], expected[i].color[3]);
            }
            p->removeFromParent();
        }
    }
}
