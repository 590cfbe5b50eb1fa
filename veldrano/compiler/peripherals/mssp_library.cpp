// GET and PUT: the library of the configured MSSP mode, written once per
// build, and the statement code of either bus. The statement's operands are
// taken as handed in, so a GET or PUT after THEN compiles like any other.
#include <array>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/plans/setup_pages.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

// LibraryEmittedFlags entry of the library.
constexpr std::size_t kMsspLibrary = 1;
// The copy of GIE's register while a transfer holds interrupts.
constexpr const char* kHoldCopy = "TABREG";

enum class MsspLibrary { Spi, I2cSlave, I2cMaster, SoftI2cMaster, Unsupported };

bool HasSspControl(Compiler& c) { return HasRegister(c, "SSPCON") || HasRegister(c, "SSPCON1"); }

// The library of the configured mode on this chip. Without SSPCON2: SPI
// through the SSP module when the chip has one, the software I2C master on
// two pins for the other modes.
MsspLibrary LibraryOf(Compiler& c) {
  const int mode = c.model.SSp.SSPmode;
  if (!HasRegister(c, "SSPCON2")) {
    if (mode > 5) return MsspLibrary::SoftI2cMaster;
    return IsSpiMode(mode) && HasSspControl(c) ? MsspLibrary::Spi : MsspLibrary::Unsupported;
  }
  if (IsSpiMode(mode)) return MsspLibrary::Spi;
  if (IsI2cSlaveMode(mode)) return MsspLibrary::I2cSlave;
  if (mode == 8) return MsspLibrary::I2cMaster;
  return MsspLibrary::Unsupported;
}

void WriteSpiLibrary(Compiler& c) {
  EmitMsspInit(c);
  EmitSpiTransferRoutine(c);
}

// The software master's bus primitives and the same addressed write and read
// as the MSSP master's.
void WriteSoftI2cLibrary(Compiler& c) {
  // Texts that name no pins turn the bus off before the compile.
  const std::optional<SoftI2cLines> lines = SoftI2cLinesOf(c.model.SSp);
  if (!lines) throw GeneratorDefect("software I2C without its pins");
  const std::string skip = "LABEL_" + std::to_string(c.records.SkipLabelNumber);
  c.out.Line("LABEL_I2C_INIT");
  c.out.Line(AsmInstruction("BCF", lines->scl.Operand()));
  c.out.Line(AsmInstruction("BCF", lines->sda.Operand()));
  c.out.Line(AsmInstruction("GOTO", skip));
  EmitSoftI2cLibrary(c, *lines);
  EmitI2cTransferRoutines(c);
}

}  // namespace

std::optional<GetPutStatement> ReadGetPut(const std::string& keyword, OperandValue address, OperandValue data,
                                          std::string extra) {
  const std::string upper = vb::UCase(keyword);
  if (upper != "GET" && upper != "PUT") return std::nullopt;
  return GetPutStatement{upper == "GET" ? TransferDirection::Get : TransferDirection::Put, std::move(address),
                         std::move(data), std::move(extra)};
}

bool IsSpiMode(int mode) { return mode >= 0 && mode <= 5; }
bool IsSpiSlaveMode(int mode) { return mode == 4 || mode == 5; }
bool IsI2cSlaveMode(int mode) { return mode == 6 || mode == 7 || mode == 14 || mode == 15; }

bool MsspModeSupported(Compiler& c) { return LibraryOf(c) != MsspLibrary::Unsupported; }

bool StartupWritesMsspLibrary(Compiler& c) {
  return !LackedPortOf(c, SetUpNeed::Mssp) && c.model.SSp.IC2Enable == 1 && MsspModeSupported(c);
}

bool StartupWritesI2cSlave(Compiler& c) {
  return StartupWritesMsspLibrary(c) && LibraryOf(c) == MsspLibrary::I2cSlave;
}

std::optional<int64_t> I2cSlaveAddress(const SspSettings& ssp) {
  if (ssp.IC2devADDR < 0 || ssp.IC2devADDR > 255) return std::nullopt;
  return ssp.IC2devADDR;
}

void EmitMsspLibrary(Compiler& c) {
  bool& written = c.records.LibraryEmittedFlags[kMsspLibrary];
  if (written) return;
  written = true;
  c.records.SkipLabelNumber = c.records.LabelCounter;
  switch (LibraryOf(c)) {
    case MsspLibrary::Spi:
      WriteSpiLibrary(c);
      return;
    case MsspLibrary::I2cSlave:
      EmitI2cSlaveLibrary(c, 0);
      return;
    case MsspLibrary::I2cMaster:
      EmitMsspInit(c);
      EmitI2cMasterPrimitives(c);
      EmitI2cTransferRoutines(c);
      return;
    case MsspLibrary::SoftI2cMaster:
      WriteSoftI2cLibrary(c);
      return;
    case MsspLibrary::Unsupported:
      break;
  }
  throw GeneratorDefect("no library for SSP mode " + std::to_string(c.model.SSp.SSPmode));
}

// Where a handler runs GET and PUT too, a transfer holds interrupts from the
// first move of its operands to the last move of its result: the module, the
// work registers and the device on the bus are the transfer's until then.
// Otherwise the software master holds from its start to its stop. A slave
// waits for the bus's master: it holds nothing.
void EmitGetPutStatement(Compiler& c, const GetPutStatement& s) {
  EmitMsspLibrary(c);
  const MsspLibrary library = LibraryOf(c);
  const bool master = library == MsspLibrary::I2cMaster || library == MsspLibrary::SoftI2cMaster ||
                      (library == MsspLibrary::Spi && !IsSpiSlaveMode(c.model.SSp.SSPmode));
  const std::optional<InterruptHold> hold =
      master && c.handlerContext.transfers ? PlanInterruptHold(c, kHoldCopy) : std::nullopt;
  if (hold) EmitHoldInterrupts(c, *hold);
  if (c.model.SSp.SSPmode <= 5) {
    EmitSpiStatement(c, s);
  } else {
    EmitI2cStatement(c, s);
  }
  if (hold) EmitRestoreInterrupts(c, *hold);
}

// The statement table's emitter: the operands as the row read them.
void EmitGetPut(Compiler& c) {
  const std::optional<GetPutStatement> s =
      ReadGetPut(OperandName(c, 0), MoveOperandRead(c, 1), MoveOperandRead(c, 2), OperandName(c, 3));
  if (!s) return;
  EmitGetPutStatement(c, *s);
}

}  // namespace veldrano::compiler
