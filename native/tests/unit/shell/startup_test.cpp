/*
 * Checks two rules of the shell's start and exit. A permission request is allowed only when it is
 * for media and comes from one of the app's own pages; the other cases stay unanswered, which
 * leaves them to the engine. Exit steps run in the order given, and one that throws doesn't keep
 * the later ones from running.
 */
#include "shell/startup.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pellmora::startup {
namespace {

using layer::PermissionAnswer;
using layer::PermissionKind;
using layer::PermissionRequest;

TEST(PermissionHook, AllowsMediaToOwnPagesAndLeavesEverythingElseToTheEngine) {
  struct Case {
    const char* name;
    PermissionRequest request;
    bool own_page;
    PermissionAnswer expected;
  };
  // The three flags after the kind stand for microphone, camera and screen, in that order. The
  // last two cases repeat allowed requests with `own_page` false, so only the page's origin makes
  // the difference.
  const std::vector<Case> cases = {
      {"microphone", {PermissionKind::Media, true, false, false}, true, PermissionAnswer::Allow},
      {"camera", {PermissionKind::Media, false, true, false}, true, PermissionAnswer::Allow},
      {"microphone and camera",
       {PermissionKind::Media, true, true, false},
       true,
       PermissionAnswer::Allow},
      {"screen", {PermissionKind::Media, false, false, true}, true, PermissionAnswer::Allow},
      {"location", {PermissionKind::Geolocation}, true, PermissionAnswer::Unanswered},
      {"notifications", {PermissionKind::Notifications}, true, PermissionAnswer::Unanswered},
      {"pointer lock", {PermissionKind::PointerLock}, true, PermissionAnswer::Unanswered},
      {"anything else", {PermissionKind::Other}, true, PermissionAnswer::Unanswered},
      {"microphone for a remote page",
       {PermissionKind::Media, true, false, false},
       false,
       PermissionAnswer::Unanswered},
      {"screen for a remote page",
       {PermissionKind::Media, false, false, true},
       false,
       PermissionAnswer::Unanswered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(permission(c.request, c.own_page), c.expected);
  }
}

TEST(ExitSteps, EachRunsInOrderWhateverTheOthersDid) {
  std::vector<std::string> ran;
  run_each({
      {"first", [&] { ran.push_back("first"); }},
      {"second",
       [&] {
         ran.push_back("second");
         // The exception must stay inside `run_each`: if it escaped, "third" wouldn't run and the
         // test would fail.
         throw std::runtime_error("broken");
       }},
      {"third", [&] { ran.push_back("third"); }},
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

} // namespace
} // namespace pellmora::startup
