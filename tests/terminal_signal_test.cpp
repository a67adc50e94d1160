// Signals at a terminal: whichever signal ends the program leaves the terminal as it was found and
// ends it by that signal, for the parent to see; a signal the parent had ignored stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "tests/terminal_session.hpp"

namespace cubic {
namespace {

using testing::TerminalSession;

const std::string PROMPT = "Enter a,b,c,d (separated by comma's) : ";
const std::string QUESTION = "Solve another equation? (Y/N) : ";

// Where the program stands when the signal comes.
enum class Place { Prompt, MidEdit, Question };

struct Arrival {
  const char* name;
  int signal_number;  // 0: the first real-time signal, whose number is known only at run time
  Place place;
  bool ignored;  // by the parent, before the program starts
};

void PrintTo(const Arrival& arrival, std::ostream* out) {
  *out << arrival.name;
}

const Arrival ARRIVALS[] = {
    {"UserOneAtThePrompt", SIGUSR1, Place::Prompt, false},
    {"UserTwoAtTheQuestion", SIGUSR2, Place::Question, false},
    {"AlarmWhileEditing", SIGALRM, Place::MidEdit, false},
    {"VirtualAlarmAtThePrompt", SIGVTALRM, Place::Prompt, false},
    {"ProfilingTimerAtTheQuestion", SIGPROF, Place::Question, false},
    {"CpuLimitWhileEditing", SIGXCPU, Place::MidEdit, false},
    {"FileSizeLimitAtThePrompt", SIGXFSZ, Place::Prompt, false},
    {"InputReadyAtTheQuestion", SIGIO, Place::Question, false},
    {"PowerFailureWhileEditing", SIGPWR, Place::MidEdit, false},
    {"BadSystemCallAtThePrompt", SIGSYS, Place::Prompt, false},
    {"TrapAtTheQuestion", SIGTRAP, Place::Question, false},
    {"AbortWhileEditing", SIGABRT, Place::MidEdit, false},
    {"SegmentationFaultAtThePrompt", SIGSEGV, Place::Prompt, false},
    {"BusErrorAtTheQuestion", SIGBUS, Place::Question, false},
    {"FloatingPointErrorWhileEditing", SIGFPE, Place::MidEdit, false},
    {"IllegalInstructionAtThePrompt", SIGILL, Place::Prompt, false},
    {"RealTimeAtTheQuestion", 0, Place::Question, false},
    {"InterruptWhileEditing", SIGINT, Place::MidEdit, false},
    {"HangUpIgnoredAtThePrompt", SIGHUP, Place::Prompt, true},
    {"InterruptIgnoredWhileEditing", SIGINT, Place::MidEdit, true},
    {"QuitIgnoredAtTheQuestion", SIGQUIT, Place::Question, true},
    {"UserOneIgnoredAtTheQuestion", SIGUSR1, Place::Question, true},
};

class TerminalSignal : public ::testing::TestWithParam<Arrival> {};

TEST_P(TerminalSignal, EndsByItselfWithTheTerminalAsFoundUnlessIgnored) {
  const Arrival& arrival = GetParam();
  const int signal_number = arrival.signal_number == 0 ? SIGRTMIN : arrival.signal_number;
  TerminalSession::Setup setup;
  if (arrival.ignored) {
    setup.ignored_signals = {signal_number};
  }
  TerminalSession session(setup);
  const std::string before = session.settings_at_start();
  ASSERT_TRUE(session.wait_for(PROMPT));
  if (arrival.place == Place::MidEdit) {
    session.type("1,0");
    ASSERT_TRUE(session.wait_for("1,0"));
  } else if (arrival.place == Place::Question) {
    session.type("1,0,0,-8\r");
    ASSERT_TRUE(session.wait_for(QUESTION));
  }
  ASSERT_TRUE(session.wait_for_key_mode());
  session.send_signal(signal_number);

  if (!arrival.ignored) {
    EXPECT_EQ(session.finish(), 128 + signal_number);
    EXPECT_EQ(session.ending_signal(), signal_number);
    EXPECT_EQ(session.settings(), before);
    return;
  }
  // Ignored: the program goes on as if nothing had come.
  if (arrival.place == Place::Prompt) {
    session.type("1,0,0,-8\r");
  } else if (arrival.place == Place::MidEdit) {
    session.type(",0,-8\r");
  }
  if (arrival.place != Place::Question) {
    ASSERT_TRUE(session.wait_for("x2,3=-1 +/- i * 1.732051\r\n\r\n" + QUESTION));
  }
  session.type("n");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.ending_signal(), 0);
  EXPECT_TRUE(session.screen().ends_with(QUESTION + "no\r\n"));
  EXPECT_EQ(session.settings(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, ::testing::ValuesIn(ARRIVALS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cubic
