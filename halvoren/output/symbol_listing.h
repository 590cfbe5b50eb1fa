#pragma once
// The symbol table written out in the closing pass: the listing's
// "SYMBOL TABLE" section and the short and long symbol blocks of the
// symbolic-debug file.
namespace halvoren {

struct AssemblerState;
class SymbolTable;
class DefineTable;
class ProgramImage;
class ListingFile;

class SymbolListing {
 public:
  SymbolListing(AssemblerState& state, SymbolTable& symbols, const DefineTable& defines, ProgramImage& image,
                ListingFile& listing)
      : state_(state), symbols_(symbols), defines_(defines), image_(image), listing_(listing) {}

  void WriteListingSymbolTable();
  void WriteCodShortSymbols();
  void WriteCodLongSymbols();

 private:
  AssemblerState& state_;
  SymbolTable& symbols_;
  const DefineTable& defines_;
  ProgramImage& image_;
  ListingFile& listing_;
};

}  // namespace halvoren
