// A program written as a user writes it: indented with tabs, comments glued
// to statements or written as one quoted word, character constants that are
// a blank, a comma or a quote, names in another case than their DIM and two
// aliases of one pin. It compiles, assembles and runs to the values the
// lines say, on the hardware USART too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basic_program.h"
#include "hardware_usart.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

const std::vector<std::string> kSource = {
    "' Tabs, glued comments, character constants, names in any case",
    "DIM cnt AS BYTE'counter",
    "DIM\thits\tAS\tBYTE",
    "DIM Blank AS BYTE",
    "DIM comma AS BYTE",
    "DIM dquote AS BYTE",
    "DIM amp AS BYTE",
    "DIM squote AS BYTE",
    "DIM letter AS BYTE",
    "DIM Word1 AS WORD",
    "DIM arr(3) AS BYTE",
    "DIM before AS BYTE",
    "DIM after AS BYTE",
    "DIM led AS PORTB 0",
    "DIM lamp AS PORTB 0",
    "DIM mark AS PORTB .2",
    "\tTrisb = .0",
    "\tportb = .0",
    "\tcnt = .0\t' start",
    "hits\t=\t.0",
    "blank = ' '",
    "COMMA = ','",
    "dquote = '\"'",
    "amp = '&'",
    "squote = '''",
    "letter = .65'A",
    "word1 = .300 ''",
    "ARR(1) = .7",
    "arr(2) = ARR(1) 'copy'",
    "FOR cnt = .1 TO .3'three rounds",
    "\tINC hits'one more",
    "NEXT",
    "IF hits = .3 THEN\tINC hits",
    "IF blank = ' ' THEN INC hits 'blank'",
    "IF comma = .44 THEN INC Hits",
    "ON led'first alias",
    "ON mark",
    "before = PORTB",
    "OFF lamp",
    "after = PORTB",
    "CALL bump'go",
    "USART SEND \"A\" & ' ' & \"B\"",
    "USART SEND ',' & \"C\"",
    "USART SEND '\"' & \"e,f\"",
    "USART SEND '&' & ''' & comma",
    "GOTO done 'jump'",
    "INC hits",
    "bump:",
    "\tINC hits",
    "RETURN'back",
    "done:'end",
    "GOTO done",
};

// The hardware USART at 9600 baud on RC6 (transmit) and RC7 (receive).
void HardwareUsartOn(veldrano::ProjectModel& m) {
  m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"};
  m.PinDirection[2][6] = 0;
  m.PinDirection[2][7] = 1;
  veldrano::MemoryMessageBox messages;
  EXPECT_TRUE(veldrano::SaveProjectSettings(m, messages).ok());
}

class LineReadingRun : public ::testing::TestWithParam<const char*> {};

TEST_P(LineReadingRun, AProgramWrittenAsTheHelpTeachesRunsToItsValues) {
  const std::string device = GetParam();
  // A short folder: the assembler refuses paths beyond 62 characters.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vl" + std::to_string(::getpid()) + "_" + device);
  std::filesystem::remove_all(folder);
  qorsim::BasicProgram p;
  try {
    p = qorsim::BuildBasicProgram(kSource, device, folder, HardwareUsartOn);
    std::filesystem::remove_all(folder);
  } catch (const qorsim::SimError& e) {
    FAIL() << e.what();
  }
  qorsim::Simulator& sim = *p.sim;
  qorsim::HardwareUsart usart;
  sim.Attach(usart);
  const auto at = qorsim::CblockAddresses(p.asmLines);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
  while (!usart.Idle()) sim.Step();

  EXPECT_EQ(qorsim::VariableValue(sim, at, "Blank"), static_cast<uint32_t>(' '));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "comma"), static_cast<uint32_t>(','));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "dquote"), static_cast<uint32_t>('"'));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "amp"), static_cast<uint32_t>('&'));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "squote"), static_cast<uint32_t>('\''));
  EXPECT_EQ(qorsim::VariableValue(sim, at, "letter"), 65u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "Word1", 2), 300u);
  EXPECT_EQ(sim.Read(at.at("arr") + 1), 7u);
  EXPECT_EQ(sim.Read(at.at("arr") + 2), 7u);
  // Three rounds, the IF after a tab, the blank, the comma and the CALL.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "hits"), 7u);
  // led set RB0 and lamp, the same pin, cleared it; mark is RB2.
  EXPECT_EQ(qorsim::VariableValue(sim, at, "before") & 0x07u, 0x05u);
  EXPECT_EQ(qorsim::VariableValue(sim, at, "after") & 0x07u, 0x04u);
  const std::string sent(usart.Sent().begin(), usart.Sent().end());
  EXPECT_EQ(sent, "A B,C\"e,f&',");
}

INSTANTIATE_TEST_SUITE_P(Devices, LineReadingRun, ::testing::Values("16F877A", "18F452"));

}  // namespace
