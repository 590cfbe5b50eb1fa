#pragma once
// The symbol table written out in the closing pass: the listing's
// "SYMBOL TABLE" section and the short and long symbol blocks of the
// symbolic-debug file.
namespace halvoren {

class Assembler;

class SymbolListing {
 public:
  explicit SymbolListing(Assembler& assembler) : a_(assembler) {}

  void WriteListingSymbolTable();
  void WriteCodShortSymbols();
  void WriteCodLongSymbols();

 private:
  Assembler& a_;
};

}  // namespace halvoren
