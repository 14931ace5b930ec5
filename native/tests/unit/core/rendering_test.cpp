/*
 * Tests how the program decides whether to render with accelerated compositing. The first half
 * passes hand-built facts to choose and compares the acceleration, the reason and the optional
 * warning, then checks the single line that describe makes of a choice. The second half runs
 * observe, which gathers those same facts, against a fake device folder and sysfs tree in a
 * temporary directory. Because observe also reads environment variables, the fixture clears the
 * four involved first, so the machine running the tests has no say in the outcome.
 */
#include "core/rendering.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::rendering {
namespace {

using shell_testing::ScopedEnv;
using shell_testing::TempDir;

// The facts are filled by position in the tables below: the override as asked for, WebKit's
// compositing switch, the software GL switch, then the driver names of the render nodes.
struct Case {
  const char* name;
  Facts facts;
  Acceleration expected;
  const char* why;
  bool warns = false;
};

TEST(Rendering, ChoosesFromWhatTheMachineOffers) {
  // Together the rows fix an order of precedence: WebKit's switch beats the override, and a
  // readable override beats what the nodes suggest. " Never " with its spaces and capital still
  // counts as never, so the override is trimmed and case-folded before it is compared. A node with
  // an empty driver name counts as a GPU, while vgem alone does not.
  const std::vector<Case> cases = {
      {"a GPU", {std::nullopt, false, false, {"i915"}}, Acceleration::Always, "GPU: i915"},
      {"no render node (Xvfb, a VM)", {}, Acceleration::Never, "no GPU render node"},
      {"only a virtual render node",
       {std::nullopt, false, false, {"vgem"}},
       Acceleration::Never,
       "no GPU render node"},
      {"a virtual node beside a GPU",
       {std::nullopt, false, false, {"amdgpu", "vgem"}},
       Acceleration::Always,
       "GPU: amdgpu"},
      {"a node whose driver is unknown",
       {std::nullopt, false, false, {""}},
       Acceleration::Always,
       "a GPU render node"},
      {"software GL asked for despite a GPU",
       {std::nullopt, false, true, {"i915"}},
       Acceleration::Never,
       "software GL is asked for"},
      {"forced on without a GPU",
       {"always", false, false, {}},
       Acceleration::Always,
       "PELLMORA_HARDWARE_ACCELERATION=always"},
      {"forced off with a GPU",
       {" Never ", false, false, {"i915"}},
       Acceleration::Never,
       "PELLMORA_HARDWARE_ACCELERATION=never"},
      {"auto is the machine's choice",
       {"auto", false, false, {"i915"}},
       Acceleration::Always,
       "GPU: i915"},
      {"WebKit's own switch wins over forcing on",
       {"always", true, false, {"i915"}},
       Acceleration::Never,
       "WEBKIT_DISABLE_COMPOSITING_MODE is set"},
      {"an unreadable override falls back to the machine",
       {"gpu", false, false, {"i915"}},
       Acceleration::Always,
       "GPU: i915",
       true},
      {"an empty override too",
       {"", false, false, {}},
       Acceleration::Never,
       "no GPU render node",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Choice choice = choose(c.facts);
    EXPECT_EQ(choice.acceleration, c.expected);
    EXPECT_EQ(choice.why, c.why);
    // Only the presence of a warning is compared here; its wording has a test of its own below.
    EXPECT_EQ(choice.warning.has_value(), c.warns);
  }
}

TEST(Rendering, AnUnreadableOverrideIsNamedInTheWarning) {
  const Choice choice = choose({"gpu", false, false, {}});
  // The assertion has to stop the test when there is no warning, because the next line
  // dereferences the optional.
  ASSERT_TRUE(choice.warning);
  EXPECT_EQ(*choice.warning, "PELLMORA_HARDWARE_ACCELERATION is \"gpu\"; it takes always, never "
                             "or auto, so it was left to the machine.");
}

TEST(Rendering, DescribesTheChoiceInOneLine) {
  EXPECT_EQ(describe(choose({std::nullopt, false, false, {"i915"}})),
            "rendering with accelerated compositing (GPU: i915)");
  EXPECT_EQ(describe(choose({})), "rendering without accelerated compositing (no GPU render node)");
}

// Lays out a temporary tree in the shape of /dev/dri and /sys/class/drm, and hands both roots to
// observe in place of the real ones.
class RenderingObserve : public ::testing::Test {
protected:
  // Opening a file for writing doesn't create its parent folders, so both must exist before node
  // is called.
  void SetUp() override {
    std::filesystem::create_directories(dev());
    std::filesystem::create_directories(sys());
  }
  std::filesystem::path dev() const { return m_dir.path() / "dev" / "dri"; }
  std::filesystem::path sys() const { return m_dir.path() / "sys" / "class" / "drm"; }
  // A device node stand-in with its driver link as the kernel lays it out.
  void node(const std::string& name, const std::optional<std::string>& driver) {
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(dev() / name).put('\n');
    // Without a driver no sysfs entry is made at all, which is how a node with an unknown driver
    // comes about.
    if (!driver)
      return;
    const auto device = sys() / name / "device";
    std::filesystem::create_directories(device);
    // The link dangles, since no bus folder is ever created in the tree. The driver name can
    // therefore come only from the last part of the link's target text, such as "i915", and not
    // from resolving it.
    std::filesystem::create_directory_symlink("../../../../bus/pci/drivers/" + *driver,
                                              device / "driver");
  }

  TempDir m_dir;
  // The null values keep these variables unset for the whole test, so a developer's own settings
  // don't leak into the facts.
  ScopedEnv m_override{kOverride, std::nullopt};
  ScopedEnv m_webkit{"WEBKIT_DISABLE_COMPOSITING_MODE", std::nullopt};
  ScopedEnv m_software{"LIBGL_ALWAYS_SOFTWARE", std::nullopt};
  ScopedEnv m_gallium{"GALLIUM_DRIVER", std::nullopt};
};

TEST_F(RenderingObserve, ReadsTheDriversOfRenderNodesOnly) {
  node("card0", "i915");
  node("renderD129", "vgem");
  node("renderD128", "i915");
  node("renderD130", std::nullopt);
  const Facts facts = observe(dev(), sys());
  // The list comes back ordered by driver name, not by node. Going by node number it would be
  // "i915", "vgem", "", whereas the unknown driver's empty name sorts first. The card0 node adds
  // no entry of its own.
  EXPECT_EQ(facts.render_nodes, (std::vector<std::string>{"", "i915", "vgem"}));
  EXPECT_FALSE(facts.asked);
  EXPECT_FALSE(facts.compositing_disabled);
  EXPECT_FALSE(facts.software_gl);
}

TEST_F(RenderingObserve, NoDriFolderMeansNoRenderNode) {
  // The absent folder has to yield an empty list rather than an error, as on a machine without any
  // graphics device.
  EXPECT_TRUE(observe(m_dir.path() / "missing", sys()).render_nodes.empty());
}

TEST_F(RenderingObserve, ReadsTheSwitchesAsWebKitAndMesaDo) {
  struct Switch {
    const char* webkit;
    const char* software;
    const char* gallium;
    bool disabled, software_gl;
  };
  // The two switches are read by different rules. WebKit's is on for any value here except "0", so
  // even "false" and the empty string turn compositing off. The GL one treats "false" as off and
  // "Yes" as on, and a software Gallium driver turns software GL on by itself: "no" with
  // "LLVMpipe" still gives true, which also shows that case is ignored.
  const std::vector<Switch> cases = {
      {"1", "1", "iris", true, true},      {"0", "0", "iris", false, false},
      {"false", "false", "", true, false}, {"", "Yes", "", true, true},
      {"0", "2", "softpipe", false, true}, {"0", "no", "LLVMpipe", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.webkit) + " / " + c.software + " / " + c.gallium);
    // These shadow the fixture's unset values for one pass of the loop and are undone before the
    // next row.
    ScopedEnv webkit("WEBKIT_DISABLE_COMPOSITING_MODE", std::string(c.webkit));
    ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", std::string(c.software));
    ScopedEnv gallium("GALLIUM_DRIVER", std::string(c.gallium));
    ScopedEnv asked(kOverride, std::string("never"));
    const Facts facts = observe(dev(), sys());
    EXPECT_EQ(facts.compositing_disabled, c.disabled);
    EXPECT_EQ(facts.software_gl, c.software_gl);
    // The override is reported as it was set, whatever the other switches say; weighing them
    // against each other is left to choose.
    EXPECT_EQ(facts.asked, "never");
  }
}

} // namespace
} // namespace pellmora::rendering
