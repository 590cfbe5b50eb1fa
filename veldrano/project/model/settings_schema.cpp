// The settings table. Rows are in the order of the settings file; a record is
// a run of rows with the same tag and key. Adding a setting is one row.
#include "veldrano/project/model/settings_schema.h"

#include <cstdlib>
#include <type_traits>

namespace veldrano::settings {
namespace {

// A row's member, and the member's name (the label of a refused save).
#define AT(expr) [](ProjectModel& m, const Pos& p) -> Slot { (void)p; return &(expr); }, #expr

// Rows are written with these helpers; each returns the row so that its
// other columns can follow.
struct Row : SettingRow {
  // AT supplies slot and expr together, so the label is made from the very expression that reaches
  // the member. The other columns stay at SettingRow's defaults until one of the chained calls
  // below changes them.
  Row(const char* tagText, const char* keyText, SlotAt slot, const char* expr, Form f, Rule r) {
    tag = tagText;
    key = keyText;
    at = slot;
    label = NameOf(expr);
    form = f;
    rule = r;
  }
  // The range is half open: each(0, 4) covers elements 0 to 3, and one row then stands for four
  // values.
  Row& each(int first, int end) { from = first, to = end; return *this; }
  // Replaces the rule the helper has set; the key codes need KeyCode where Text gives Rule::Text.
  // With R::None the field keeps its place in the record although nothing is read from it.
  Row& read(Rule r) { rule = r; return *this; }
  // Needed where NameOf cannot make a readable label: it rewrites [p.a], but leaves a call such as
  // ConfigBitTable(p.a, p.b, 0) as it stands.
  Row& named(const char* text) { label = text; return *this; }
  // ApplyInitialValues wants an exact match of when, so neither a NewProject nor a StartUp pass
  // touches such a row.
  Row& keep() { when = When::Keep; return *this; }
  Row& clear(const char* value) { when = When::NewProject, initial = value; return *this; }
  // clear and start write the same two members, so a row belongs to one of the two passes, and a
  // second call would undo the first. The text goes through Assign, so a flag has to be given as a
  // number: -1 gives true, while the word True would be stored as false.
  Row& start(const char* value) { when = When::StartUp, initial = value; return *this; }
  // Independent of the starting value: the fallback is for a field that ends up empty or not above
  // 0, the cases NeedsFallback reports. BitAddr starts at 16 but has no fallback, and so can take
  // a 0 from the file.
  Row& orElse(const char* value) { fallback = value, hasFallback = true; return *this; }
  // The older form's key is the row's key unless given.
  Row& old(Rule r, int unit, int sub = 0) { return old(key.c_str(), r, unit, sub); }
  // unit and sub give the row's place in the older form's reading order, which need not be the
  // order of the rows: VREF's SOURCE stands after INTER in the table but has unit 4 against 7.
  Row& old(const char* k, Rule r, int unit, int sub = 0) {
    oldKey = k, oldRule = r, oldUnit = unit, oldSub = sub;
    return *this;
  }
  // The text to use when the older form has no such key. Some of these are words such as True,
  // which Assign would turn into 0, so they must not be applied the way initial texts are.
  Row& absent(const char* value) { oldAbsent = value; return *this; }
  // A plain function pointer, so the lambda passed in can capture nothing and has to decide from
  // the model and the position alone.
  Row& chosenWhen(bool (*test)(const ProjectModel&, const Pos&)) { chosen = test; return *this; }
  // Binary digits, read from the right: leading zeros are no part of the value.
  Row& digits() {
    // 0011 becomes 11, and both 000 and an empty text become 0. Texts that differ only in leading
    // zeros therefore give the same result.
    meaning = [](const std::string& text) {
      const std::size_t first = text.find_first_not_of('0');
      return first == std::string::npos ? std::string("0") : text.substr(first);
    };
    return *this;
  }
  // The test is constantly false. The row keeps its field in the record and its rule, but its
  // value never counts as chosen.
  Row& derived() { return chosenWhen([](const ProjectModel&, const Pos&) { return false; }); }

  // "m.Rc5.Freq" gives "Rc5.Freq", "m.GP2.MMpin[p.i]" gives "GP2.MMpin({i})".
  static std::string NameOf(std::string expr) {
    if (expr.rfind("m.", 0) == 0) expr.erase(0, 2);
    for (const char* index : {"a", "b", "i"}) {
      const std::string from = std::string("[p.") + index + "]";
      const std::string to = std::string("({") + index + "})";
      // Each round replaces one index and searches again from the start; it ends because ({a}) no
      // longer contains [p.a]. PinDirection[p.a][p.b] becomes PinDirection({a})({b}), with the
      // placeholders that Expand knows.
      for (std::size_t at = expr.find(from); at != std::string::npos; at = expr.find(from))
        expr.replace(at, from.size(), to);
    }
    return expr;
  }
};

Row Text(const char* tag, const char* key, SlotAt at, const char* expr) {
  return Row(tag, key, at, expr, Form::Text, Rule::Text);
}
Row Num(const char* tag, const char* key, SlotAt at, const char* expr, Rule rule) {
  return Row(tag, key, at, expr, Form::Number, rule);
}
// Like Num, but for fields that appear as " 3" or "-25536" in the records: a blank stands where a
// minus sign would.
Row Blank(const char* tag, const char* key, SlotAt at, const char* expr, Rule rule) {
  return Row(tag, key, at, expr, Form::BlankNumber, rule);
}
// SSP's IC2Master and IC27Bit use this form, with words such as True and false in the field. The
// other flags in the table are Num rows with R::Truth.
Row Truth(const char* tag, const char* key, SlotAt at, const char* expr) {
  return Row(tag, key, at, expr, Form::Truth, Rule::Truth);
}
// An empty field at the end of a record.
Row EmptyField(const char* tag) {
  // The slot function is null, so code that walks the rows must test at before calling it, as
  // ApplyInitialValues does. The form is Empty and not None, so Layout still gives the row a
  // field.
  Row row(tag, "", nullptr, "", Form::Empty, Rule::None);
  row.when = When::Keep;
  return row;
}

using R = Rule;

// P10 for a = 0, the two 12-series comparators for a = 1, 2.
ComparatorConfig& Comparator(ProjectModel& m, const Pos& p) {
  // Position 1 is p12[0] and position 2 is p12[1]. p.a has to stay within 0..2, since the index is
  // not checked.
  return p.a == 0 ? m.ComparatorSettings.P10 : m.ComparatorSettings.p12[static_cast<std::size_t>(p.a - 1)];
}

// Declared here because Build calls it; the definition below has to come before AT is undefined.
std::vector<Row> PwmRows(bool enhanced);

// Writes out the whole table, block by block. Layout walks it by block, a, b, row and element, so
// the order of the add calls and of the rows inside them fixes the order of records and fields. In
// a record without a key, moving a row shifts the fields after it, and existing files would be
// read into the wrong members.
std::vector<SettingsBlock> Build() {
  std::vector<SettingsBlock> t;
  auto add = [&t](std::vector<Row> rows, int outer = 1, int inner = 1) -> SettingsBlock& {
    // This reference, which add also returns, is good only until the next add, because
    // emplace_back may move the blocks.
    SettingsBlock& block = t.emplace_back();
    block.outer = outer;
    block.inner = inner;
    // Copies just the SettingRow part of each Row. That loses nothing as long as Row adds
    // functions and no data.
    block.rows.assign(rows.begin(), rows.end());
    return block;
  };

  // MicroProc comes first, so a load for the processor alone can stop after it. Cek3{i} carries
  // the element in its key, which makes its four values four records, Cek30 to Cek33, and not four
  // fields of one.
  add({
      Text("GENERAL", "MicroProc", AT(m.DeviceName)).keep().old(R::Text, 1),
      Text("GENERAL", "Tex1", AT(m.OscillatorHz)).start("4000000").old(R::Text, 2),
      Blank("GENERAL", "Cek3{i}", AT(m.GeneralOptions[p.i]), R::Integer).each(0, 4).old(R::Integer, 3),
      Num("GENERAL", "Calibration.Enabled", AT(m.Calibration.Enabled), R::Truth).clear("-1").old(R::Truth, 4)
          .absent("True"),
  });
  // For each word and field the ConfigVal record is followed by its ConfigMark record. The numbers
  // are joined without a separator, so (1,10) and (11,0) both give ConfigVal1100. Layout holds
  // them as two records that only their place in the list tells apart.
  add({
      Text("GENERAL", "ConfigVal{a}{b}0", AT(m.device.ConfigBitTable(p.a, p.b, 0).ConfigVal))
          .named("ConfigVal({a},{b})").clear("0").old(R::Text, 5),
      Num("GENERAL", "ConfigMark{a}{b}0", AT(m.device.ConfigBitTable(p.a, p.b, 0).ConfigMark), R::Integer)
          .old(R::Integer, 5),
  }, kConfigWordLimit, kConfigFieldLimit);

  // With an empty key the fields follow the tag directly, and only their position names them: in
  // OWire@PORTB,3@-1 the first is DQpin and the second Enable. gp2 lists its 16 pins first, so its
  // Enable is the seventeenth field.
  add({
      Text("OWire", "", AT(m.OWire.DQpin)).old("OWire.DQpin", R::Text, 1),
      Num("OWire", "", AT(m.OWire.Enable), R::Truth).old("OWire.Enable", R::Truth, 2),
      Text("gp2", "", AT(m.GP2.MMpin[p.i])).each(0, 16).old("GP2.MMpin({i})", R::Text, 1),
      Num("gp2", "", AT(m.GP2.Enable), R::Truth).old("GP2.Enable", R::Truth, 2),
  });

  // The key differs from row to row and from timer to timer, so each record has a single field.
  // The 15 rows give 150 records for the ten timers, with those of Timer(0) first.
  add({
      Blank("TIMERS", "Timer({a}).Pre", AT(m.TimerSettings[p.a].Pre), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Post", AT(m.TimerSettings[p.a].Post), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Enable", AT(m.TimerSettings[p.a].Enable), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Psa", AT(m.TimerSettings[p.a].Psa), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Edge", AT(m.TimerSettings[p.a].Edge), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Source", AT(m.TimerSettings[p.a].Source), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).LBit", AT(m.TimerSettings[p.a].LBit), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).OscEnable", AT(m.TimerSettings[p.a].OscEnable), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).Sincro", AT(m.TimerSettings[p.a].Sincro), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).CCPxEnable", AT(m.TimerSettings[p.a].CCPxEnable), R::Byte).old(R::Byte, 1),
      Blank("TIMERS", "Timer({a}).WDT_OnOff", AT(m.TimerSettings[p.a].WDT_OnOff), R::Byte).old(R::Byte, 1),
      // On the instruction clock the frequency follows the oscillator.
      Text("TIMERS", "Timer({a}).Hz", AT(m.TimerSettings[p.a].Hz)).named("Timer({a}).Hz").clear("0").old(R::Text, 1)
          .chosenWhen([](const ProjectModel& m, const Pos& p) { return m.TimerSettings[p.a].Source != 0; }),
      Num("TIMERS", "Timer({a}).Gate", AT(m.TimerSettings[p.a].Gate), R::Byte).old(R::Byte, 1),
      Num("TIMERS", "Timer({a}).Inv", AT(m.TimerSettings[p.a].Inv), R::Byte).old(R::Byte, 1),
      Num("TIMERS", "Timer({a}).GateSource", AT(m.TimerSettings[p.a].GateSource), R::Byte).old(R::Byte, 1),
  }, kTimerCount);

  // The INTERRUPT keys end in a literal 0 and not in {i}, so all 46 sources are fields of one
  // record; the older form has a key per source, such as Cek45. In DISPLAY the unread fourth COB6
  // entry must hold its place, or TEXT5 would take the field before its own.
  add({
      Blank("OSC", "", AT(m.OscSettings.ClockSelect), R::Byte).old("OSC.ClockSelect", R::Byte, 1),
      Blank("OSC", "", AT(m.OscSettings.FrequensySel), R::Byte).old("OSC.FrequensySel", R::Byte, 2),
      Blank("OSC", "", AT(m.OscSettings.Tune), R::Byte).old("OSC.Tune", R::Byte, 3),
      Num("INTERRUPT", "Cek40", AT(m.InterruptEnabled[p.i]), R::Integer).each(0, kInterruptSources)
          .old("Cek4{i}", R::Integer, 1),
      Num("INTERRUPT", "Cek4p0", AT(m.InterruptLowPriority[p.i]), R::Integer).each(0, kInterruptSources)
          .old("Cek4p{i}", R::Integer, 1),
      // The flag bits and handler names follow the processor and the ticks.
      Text("INTERRUPT", "Cek4V0", AT(m.InterruptFlagBits[p.i])).each(0, kInterruptSources)
          .old("Cek4V{i}", R::Text, 1).derived(),
      Text("INTERRUPT", "Cek4C0", AT(m.InterruptSubNames[p.i])).each(0, kInterruptSources)
          .old("Cek4C{i}", R::Text, 1).derived(),
      Text("DISPLAY", "", AT(m.DisplaySettings.COB6[p.i])).each(0, 3).old("COB6{i}", R::Text, 1),
      Text("DISPLAY", "", AT(m.DisplaySettings.COB6[p.i])).each(3, 4).read(R::None).keep(),  // set by no window
      Text("DISPLAY", "", AT(m.DisplaySettings.TEXT5)).clear("500000").orElse("500000")
          .old("TEXT5", R::TextOrFallback, 2),
      Blank("DISPLAY", "", AT(m.DisplaySettings.DispEnable), R::Integer).old("DispEnable", R::Integer, 3),
  });

  // Four records for each of three motors. Enable is a number and not a flag, so a 2 in the file
  // is kept as 2, and InUse still takes it as on.
  add({
      Num("MOTOR", "Mot({a}).Half", AT(m.Mot[p.a].Half), R::Truth).old(R::Flag, 1),
      Blank("MOTOR", "Mot({a}).Enable", AT(m.Mot[p.a].Enable), R::Integer).old(R::Integer, 1),
      Text("MOTOR", "Mot({a}).Port", AT(m.Mot[p.a].Port)).old(R::Text, 1),
      Text("MOTOR", "Mot({a}).Freq", AT(m.Mot[p.a].Freq)).old(R::Text, 1),
  }, 3);

  // Same tag as the next block, but kept apart from it because these four occur once, while the
  // rows there repeat for each port and bit.
  add({
      Text("PINOUT", "AppAnsel", AT(m.PinoutSettings.AppAnsel)).digits().clear("0").old("appansel", R::Text, 4),
      Blank("PINOUT", "IndOLDopt", AT(m.PinoutSettings.IndOLDopt), R::StrictInteger).old(R::Integer, 1),
      Blank("PINOUT", "Adfm", AT(m.PinoutSettings.Adfm), R::StrictInteger).old(R::Integer, 2),
      Blank("PINOUT", "Vcfg", AT(m.PinoutSettings.Vcfg), R::StrictInteger).old(R::Integer, 3),
  });
  // The two records of one pin stand together: PORT10 and then PORTweak10, both for port 1, bit 0.
  add({
      Blank("PINOUT", "PORT{a}{b}", AT(m.PinDirection[p.a][p.b]), R::StrictInteger).old(R::Integer, 5),
      Blank("PINOUT", "PORTweak{a}{b}", AT(m.WeakPullUp[p.a][p.b]), R::Byte).old(R::Byte, 5).absent("1"),
  }, kPortLimit, kBitLimit);

  // Cob4 here and Cob4 in LCD both carry the whole PinAssignment list, but each reads only its
  // share: elements from 4 on here, 0 to 3 there. Otherwise the later record would overwrite what
  // the earlier one set. KeybEnable repeats the key CommRet and so becomes the field after the 17
  // codes.
  add({
      Text("KEYBOARD", "Cob4", AT(m.PinAssignment[p.i])).each(0, 4).read(R::None),
      Text("KEYBOARD", "Cob4", AT(m.PinAssignment[p.i])).each(4, kPinAssignmentCount).old("COB4{i}", R::Text, 1),
      Num("KEYBOARD", "Cek6", AT(m.KeypadSettings.Cek6[p.i]), R::Integer).each(0, 8).old("Cek6{i}", R::Integer, 2),
      Text("KEYBOARD", "CommRet", AT(m.KeypadSettings.CommRet[p.i])).each(0, 17).read(R::KeyCode)
          .old("CommRet{i}", R::Text, 3),
      Blank("KEYBOARD", "CommRet", AT(m.KeypadSettings.KeybEnable), R::StrictInteger)
          .old("KeybEnable", R::Integer, 4),
  });

  // One record of nine fields. The first four go into bytes, whose rule refuses a number such as
  // 256 and leaves the old value. Freq and Carrier are texts and take 562 and 36000 as written.
  add({
      Blank("RC5", "", AT(m.Rc5.TimeOut), R::Byte).old("Rc5.TimeOut", R::Byte, 1),
      Blank("RC5", "", AT(m.Rc5.StartBit), R::Byte).start("1").old("Rc5.StartBit", R::Byte, 2),
      Blank("RC5", "", AT(m.Rc5.Addr_len), R::Byte).start("5").old("Rc5.Addr_len", R::Byte, 3),
      Blank("RC5", "", AT(m.Rc5.Code_len), R::Byte).start("6").old("Rc5.Code_len", R::Byte, 4),
      Num("RC5", "", AT(m.Rc5.Enabled), R::Truth).old("Rc5.Enabled", R::Truth, 5).absent("false"),
      Text("RC5", "", AT(m.Rc5.Freq)).start("562").old("Rc5.Freq", R::Text, 6),
      Text("RC5", "", AT(m.Rc5.Carrier)).start("36000").old("Rc5.Carrier", R::Text, 7),
      Text("RC5", "", AT(m.Rc5.Rx_port)).old("Rc5.Rx_port", R::Text, 8),
      Text("RC5", "", AT(m.Rc5.Tx_port)).old("Rc5.Tx_port", R::Text, 9),
  });

  // The Tex2 lines are split into rows of one element because each has its own starting text and
  // fallback. The fifth starts at 10000 but has no fallback and no older key, so an empty field
  // leaves it empty. BusyTest shares the key and is the sixth field.
  add({
      Num("LCD", "Cek5", AT(m.LcdSettings.Cek5[p.i]), R::StrictInteger).each(0, 5).old("Cek5{i}", R::Integer, 1),
      Text("LCD", "Cob4", AT(m.PinAssignment[p.i])).each(0, 4).old("COB4{i}", R::Text, 2),
      Text("LCD", "Cob4", AT(m.PinAssignment[p.i])).each(4, kPinAssignmentCount).read(R::None),
      Num("LCD", "Opt2", AT(m.LcdSettings.Opt2[p.i]), R::StrictInteger).each(0, 2).old("Opt2{i}", R::Integer, 3),
      Text("LCD", "Tex2", AT(m.LcdLineAddress[p.i])).each(0, 1).start("0").orElse("0")
          .old("Tex2{i}", R::Text, 4).absent("0"),
      Text("LCD", "Tex2", AT(m.LcdLineAddress[p.i])).each(1, 2).start("64").orElse("64")
          .old("Tex2{i}", R::Text, 4).absent("64"),
      Text("LCD", "Tex2", AT(m.LcdLineAddress[p.i])).each(2, 3).start("39").orElse("39")
          .old("Tex2{i}", R::Text, 4).absent("39"),
      Text("LCD", "Tex2", AT(m.LcdLineAddress[p.i])).each(3, 4).start("103").orElse("103")
          .old("Tex2{i}", R::Text, 4).absent("103"),
      Text("LCD", "Tex2", AT(m.LcdLineAddress[p.i])).each(4, 5).start("10000"),
      Num("LCD", "Tex2", AT(m.LcdSettings.BusyTest), R::Truth).old("BusyTest", R::Truth, 5),
  });

  // Two records, six fields under 53200 and four under RS232; the change of tag is what starts the
  // second one.
  add({
      Blank("53200", "", AT(m.Mm53200Settings.Bit53200), R::Integer).old("Bit53200", R::Integer, 1),
      Text("53200", "", AT(m.Mm53200Settings.Port53200)).old("Port53200", R::Text, 2),
      Text("53200", "", AT(m.Mm53200Settings.PortTX53200)).old("PortTX53200", R::Text, 3),
      Blank("53200", "", AT(m.Mm53200Settings.Freq53200), R::Long).old("Freq53200", R::Long, 4),
      Num("53200", "", AT(m.Mm53200Settings.Abi53200), R::Truth).old("Abi53200", R::Truth, 5).absent("false"),
      Blank("53200", "", AT(m.Mm53200Settings.Sinc53200), R::Integer).old("Sinc53200", R::Integer, 6),
      Num("RS232", "", AT(m.Rs232Settings.Cek232), R::Truth).old("Cek232", R::Truth, 1).absent("false"),
      Text("RS232", "", AT(m.Rs232Settings.Cob1)).old("Cob1", R::Text, 2),
      Text("RS232", "", AT(m.Rs232Settings.Cob2)).old("Cob2", R::Text, 3),
      Text("RS232", "", AT(m.Rs232Settings.Cob3)).old("Cob3", R::Text, 4),
  });

  add(PwmRows(false));
  add(PwmRows(true));

  // Neither tag nor key contains {a}, so the four counters share one record of twelve fields. BIT
  // of counter 2 is field 2 * 3 + 1 = 7, counted from 0.
  add({
      Blank("COUNT", "", AT(m.CounterSettings[p.a].ENABLE), R::Integer).old("ENABLE{a}", R::Integer, 1),
      Blank("COUNT", "", AT(m.CounterSettings[p.a].BIT), R::Integer).start("0").old("BIT{a}", R::Integer, 1),
      Blank("COUNT", "", AT(m.CounterSettings[p.a].EDGE), R::Integer).old("EDGE{a}", R::Integer, 1),
  }, 4);

  // VDD has to be above 0, so abc, 0 and -2 all end as 5, while VSS has no fallback and may be 0.
  // The older units run in another order, with SOURCE and VSS before VDD.
  add({
      Blank("VREF", "", AT(m.VrefSettings.ENABLE), R::Integer).old("ENABLE", R::Integer, 1),
      Blank("VREF", "", AT(m.VrefSettings.SLID), R::Integer).old("SLID", R::Integer, 2),
      Blank("VREF", "", AT(m.VrefSettings.STEP), R::Integer).old("STEP", R::Integer, 3),
      Blank("VREF", "", AT(m.VrefSettings.VDD), R::Real).clear("5").orElse("5").old("VDD", R::RealIfPositive, 6),
      Blank("VREF", "", AT(m.VrefSettings.INTER), R::Integer).old("INTER", R::Integer, 7),
      Blank("VREF", "", AT(m.VrefSettings.SOURCE), R::Byte).old("SOURCE", R::Byte, 4),
      Blank("VREF", "", AT(m.VrefSettings.VSS), R::Real).old("VSS", R::Real, 5),
      Blank("COMP", "", AT(m.ComparatorSettings.CONF), R::Integer).start("7").old("CONF", R::Integer, 1),
      Blank("COMP", "", AT(m.ComparatorSettings.CIS), R::Byte).old("CIS", R::Byte, 2),
      Blank("COMP", "", AT(m.ComparatorSettings.C1INV), R::Byte).old("C1INV", R::Byte, 3),
      Blank("COMP", "", AT(m.ComparatorSettings.C2INV), R::Byte).old("C2INV", R::Byte, 4),
      Blank("COMP", "", AT(m.ComparatorSettings.C2SYNC), R::Byte).old("C2SYNC", R::Byte, 5),
  });

  // COMP10, COMP120 and COMP121; a new project resets only the first.
  SettingsBlock& comparators = add({
      Blank("COMP{a}", "", AT(Comparator(m, p).Cmpon), R::Byte).old("{A}.Cmpon", R::Byte, 6).absent("1"),
      Blank("COMP{a}", "", AT(Comparator(m, p).Cmpout), R::Byte).old("{A}.Cmpout", R::Byte, 6),
      Blank("COMP{a}", "", AT(Comparator(m, p).Cmpt0cs), R::Byte).old("{A}.Cmpt0cs", R::Byte, 6),
      Blank("COMP{a}", "", AT(Comparator(m, p).Cnref), R::Byte).old("{A}.Cnref", R::Byte, 6),
      Blank("COMP{a}", "", AT(Comparator(m, p).Cpref), R::Byte).old("{A}.Cpref", R::Byte, 6),
      // Only the older form holds it, for the second 12-series comparator.
      Row("COMP{a}", "",
          [](ProjectModel& m, const Pos& p) -> Slot {
            // Positions 0 and 1 give the empty slot, which Store and StoreText ignore. Form::None
            // keeps the row out of Layout, so the neighbours Cpref and Couten are adjacent fields.
            return p.a == 2 ? Slot{&m.ComparatorSettings.p12[1].Cpref2} : Slot{};
          },
          "", Form::None, Rule::None)
          .keep().old("{A}.Cpref2", R::Byte, 6),
      Blank("COMP{a}", "", AT(Comparator(m, p).Couten), R::Byte).old("{A}.Couten", R::Byte, 6).absent("1"),
      Blank("COMP{a}", "", AT(Comparator(m, p).Cwu), R::Byte).old("{A}.Cwu", R::Byte, 6).absent("1"),
      Blank("COMP{a}", "", AT(Comparator(m, p).Pol), R::Byte).old("{A}.Pol", R::Byte, 6),
  }, 3);
  // The reference has to be used up before the next add. names fills {a} and oldNames fills {A}:
  // for a = 2 the tag becomes COMP121 and the older key p12(1).Cmpon.
  comparators.names = {"10", "120", "121"};
  comparators.oldNames = {"P10", "p12(0)", "p12(1)"};
  // Needed because the tags COMP10, COMP120 and COMP121 are not section names of the older form;
  // there the three share the section of the COMP rows above.
  comparators.oldSection = "COMP";
  comparators.clearedOuter = 1;

  // One record of 21 fields, told apart by position alone. An address of -3 becomes 10 and a WREN
  // of 0 becomes 6 through the fallbacks; fields without one, such as SPImodes, keep a 0.
  add({
      Blank("SSP", "", AT(m.SSp.SSPmode), R::Integer).old("SSp.SSPmode", R::Integer, 3),
      Blank("SSP", "", AT(m.SSp.IC28Bit), R::Integer).old("SSp.IC28Bit", R::Integer, 1),
      Blank("SSP", "", AT(m.SSp.IC2devADDR), R::Integer).start("10").orElse("10")
          .old("SSp.IC2devADDR", R::IntegerIfPositive, 2),
      Blank("SSP", "", AT(m.SSp.IC2Enable), R::Integer).old("SSp.IC2Enable", R::Integer, 4),
      Truth("SSP", "", AT(m.SSp.IC2Master)).old("SSp.IC2Master", R::Truth, 5).absent("false"),
      Blank("SSP", "", AT(m.SSp.IC2Setup), R::Integer).old("SSp.IC2Setup", R::Integer, 6),
      Blank("SSP", "", AT(m.SSp.IC2chipEn), R::Integer).start("0").old("SSp.IC2chipEn", R::Integer, 7),
      Blank("SSP", "", AT(m.SSp.IC2BitRate), R::Integer).old("SSp.IC2BitRate", R::Integer, 8),
      Truth("SSP", "", AT(m.SSp.IC27Bit)).old("SSp.IC27Bit", R::Truth, 9).absent("false"),
      Text("SSP", "", AT(m.SSp.IC2memory)).old("SSp.IC2memory", R::Text, 10),
      Text("SSP", "", AT(m.SSp.IC2sda)).old("SSp.IC2sda", R::Text, 11),
      Text("SSP", "", AT(m.SSp.IC2scl)).old("SSp.IC2scl", R::Text, 12),
      Blank("SSP", "", AT(m.SSp.SPImodes), R::StrictByte).old("SSp.SPImodes", R::Byte, 13),
      // 0 is the Bit Address row's first item: no address byte.
      Blank("SSP", "", AT(m.SSp.BitAddr), R::StrictByte).start("16").old("SSp.BitAddr", R::Byte, 14),
      Blank("SSP", "", AT(m.SSp.WREN), R::StrictByte).start("6").orElse("6").old("SSp.WREN", R::Byte, 15),
      Blank("SSP", "", AT(m.SSp.WRDI), R::StrictByte).start("4").orElse("4").old("SSp.WRDI", R::Byte, 16),
      Blank("SSP", "", AT(m.SSp.RDSR), R::StrictByte).start("5").orElse("5").old("SSp.RDSR", R::Byte, 17),
      Blank("SSP", "", AT(m.SSp.WRSR), R::StrictByte).start("1").orElse("1").old("SSp.WRSR", R::Byte, 18),
      Blank("SSP", "", AT(m.SSp.READ), R::StrictByte).start("3").orElse("3").old("SSp.READ", R::Byte, 19),
      Blank("SSP", "", AT(m.SSp.WRITE), R::StrictByte).start("2").orElse("2").old("SSp.WRITE", R::Byte, 20),
      Num("SSP", "", AT(m.SSp.IstructionEnable), R::Truth).old("SSp.IstructionEnable", R::Truth, 21).absent("0"),
  });

  // The eleven font flags are one row of elements, and a new project leaves them alone. The empty
  // field after them belongs to the GLcd record because it has the same tag and empty key. In
  // Matrix, Enable stands between Ce1 and Rd, unlike in the struct, so go by the order here when
  // reading a record.
  add({
      Text("GLcd", "", AT(m.GLcd.Bus)).old("GLcd.Bus", R::Text, 1),
      Text("GLcd", "", AT(m.GLcd.Cs1)).old("GLcd.Cs1", R::Text, 2),
      Text("GLcd", "", AT(m.GLcd.Cs2)).old("GLcd.Cs2", R::Text, 3),
      Text("GLcd", "", AT(m.GLcd.Di)).old("GLcd.Di", R::Text, 4),
      Text("GLcd", "", AT(m.GLcd.E)).old("GLcd.E", R::Text, 5),
      Text("GLcd", "", AT(m.GLcd.Rw)).old("GLcd.Rw", R::Text, 6),
      Text("GLcd", "", AT(m.GLcd.Reset)).old("GLcd.Reset", R::Text, 7),
      Num("GLcd", "", AT(m.GLcd.Enable), R::Truth).old("GLcd.Enable", R::Truth, 8).absent("false"),
      Num("GLcd", "", AT(m.GLcd.BusyTest), R::Truth).clear("-1").old("GLcd.BusyTest", R::Truth, 10),
      Num("GLcd", "", AT(m.GLcd.font[p.i]), R::Truth).each(0, kGlcdFonts).keep().old("GLcd.font{i}", R::Flag, 9),
      EmptyField("GLcd"),
      Text("Matrix", "", AT(m.Matrix.A0)).old("Matrix.A0", R::Text, 1),
      Text("Matrix", "", AT(m.Matrix.A1)).old("Matrix.A1", R::Text, 2),
      Text("Matrix", "", AT(m.Matrix.A2)).old("Matrix.A2", R::Text, 3),
      Text("Matrix", "", AT(m.Matrix.Bus)).old("Matrix.Bus", R::Text, 7),
      Text("Matrix", "", AT(m.Matrix.Ce1)).old("Matrix.Ce1", R::Text, 8),
      Num("Matrix", "", AT(m.Matrix.Enable), R::Truth).old("Matrix.Enable", R::Truth, 9).absent("false"),
      Text("Matrix", "", AT(m.Matrix.Rd)).old("Matrix.Rd", R::Text, 4),
      Text("Matrix", "", AT(m.Matrix.Wr)).old("Matrix.Wr", R::Text, 5),
      Num("Matrix", "", AT(m.Matrix.Qta), R::StrictByte).clear("1").old("Matrix.Qta", R::StrictByte, 6),
  });

  // The older form keeps the USB settings in one section.
  SettingsBlock& usb = add({
      Num("USBI", "", AT(m.UsbSettings.BufferInput[p.i]), R::None).each(0, 1),
      Num("USBI", "", AT(m.UsbSettings.BufferInput[p.i]), R::PositiveByte).each(1, kUsbEndpoints).start("16")
          .old("USB.BufferInput{i}", R::StrictByte, 1).absent("16"),
      Num("USBO", "", AT(m.UsbSettings.BufferOutput[p.i]), R::None).each(0, 1),
      Num("USBO", "", AT(m.UsbSettings.BufferOutput[p.i]), R::PositiveByte).each(1, kUsbEndpoints).start("16")
          .old("USB.BufferOutput{i}", R::StrictByte, 1).absent("16"),
      Blank("USBP", "", AT(m.UsbSettings.Bus_power), R::StrictInteger).start("50")
          .old("USB.Bus_power", R::StrictInteger, 2).absent("50"),
      Text("USBP", "", AT(m.UsbSettings.Company_name)).start("Dravonell Tecnology inc.")
          .old("USB.Company_name", R::Text, 3).absent("Dravonell Tecnology inc."),
      Num("USBP", "", AT(m.UsbSettings.Enabled), R::Truth).start("0").old("USB.Enabled", R::Truth, 4).absent("False"),
      Num("USBP", "", AT(m.UsbSettings.Interrupt), R::Truth).start("-1").old("USB.Interrupt", R::Truth, 5)
          .absent("True"),
      Blank("USBP", "", AT(m.UsbSettings.lang), R::StrictInteger).start("1033")
          .old("USB.lang", R::StrictInteger, 6).absent("1033"),
      Blank("USBP", "", AT(m.UsbSettings.Polling_input), R::StrictInteger).start("10")
          .old("USB.Polling_input", R::StrictInteger, 7).absent("10"),
      Blank("USBP", "", AT(m.UsbSettings.Polling_Output), R::StrictInteger).start("10")
          .old("USB.Polling_Output", R::StrictInteger, 8).absent("10"),
      Text("USBP", "", AT(m.UsbSettings.Product_name)).start("Veldrano Human Interface Device")
          .old("USB.Product_name", R::Text, 9).absent("Veldrano Human Interface Device"),
      Blank("USBP", "", AT(m.UsbSettings.ProductionID), R::StrictInteger).start("4761")
          .old("USB.ProductionID", R::StrictInteger, 10).absent("4761"),
      Blank("USBP", "", AT(m.UsbSettings.ReleaseDevice), R::StrictInteger).start("1")
          .old("USB.ReleaseDevice", R::StrictInteger, 11).absent("1"),
      Blank("USBP", "", AT(m.UsbSettings.ReportBufferInput), R::StrictInteger).start("16")
          .old("USB.ReportBufferInput", R::StrictInteger, 12).absent("16"),
      Blank("USBP", "", AT(m.UsbSettings.ReportBufferOutput), R::StrictInteger).start("16")
          .old("USB.ReportBufferOutput", R::StrictInteger, 13).absent("16"),
      // Set from the processor's name by ResetUsbSettings.
      Text("USBP", "", AT(m.UsbSettings.Serial_number)).clear("0")
          .old("USB.Serial_number", R::Text, 14).absent("QOR{DeviceName}"),
      Num("USBP", "", AT(m.UsbSettings.Speed), R::Truth).start("-1").old("USB.Speed", R::Truth, 15).absent("True"),
      Blank("USBP", "", AT(m.UsbSettings.VendorID), R::StrictInteger).start("2341")
          .old("USB.VendorID", R::StrictInteger, 16).absent("2341"),
  });
  // Still the block added last, so the reference is good. In USBI and USBO, entry 0 has R::None
  // instead of being left out, which keeps entry 1 the second field of its record.
  usb.oldSection = "USB";
  return t;
}

// The PWM and EPWM records; the older form reads PWMresa, PWMedga and PWMfreq
// first, then the lists entry by entry.
std::vector<Row> PwmRows(bool enhanced) {
  const char* tag = enhanced ? "EPWM" : "PWM";
  // Each list is a record of seven fields, one per module, and the last record holds three single
  // values under the key PWMresa. The E set is written out again because AT needs the member's
  // name in the source and cannot derive it from tag.
  if (!enhanced)
    return {
        Num(tag, "PwmDelay", AT(m.PwmSettings.PwmDelay[p.i]), R::Byte)
            .each(0, kCcpModules).old("PwmDelay{i}", R::Byte, 4, 2),
        Num(tag, "PwmMode", AT(m.PwmSettings.PwmMode[p.i]), R::Byte)
            .each(0, kCcpModules).old("PwmMode{i}", R::Byte, 4, 0),
        Num(tag, "PwmOut", AT(m.PwmSettings.PwmOut[p.i]), R::Byte).each(0, kCcpModules).old("PwmOut{i}", R::Byte, 4, 1),
        Num(tag, "IndCCP", AT(m.PwmSettings.IndCCP[p.i]), R::Integer)
            .each(0, kCcpModules).old("IndCCP{i}", R::Integer, 4, 3),
        Num(tag, "IndCAPopt", AT(m.PwmSettings.IndCAPopt[p.i]), R::Integer)
            .each(0, kCcpModules).old("indCAPopt{i}", R::Integer, 4, 4),
        Num(tag, "IndCOMPopt", AT(m.PwmSettings.IndCOMPopt[p.i]), R::Integer)
            .each(0, kCcpModules).old("IndCOMPopt{i}", R::Integer, 4, 5),
        Num(tag, "ResTMR1", AT(m.PwmSettings.ResTMR1[p.i]), R::Integer)
            .each(0, kCcpModules).old("ResTMR1{i}", R::Integer, 4, 6),
        Blank(tag, "PWMresa", AT(m.PwmSettings.PWMresa), R::Integer).old("PWMresa", R::Integer, 1),
        Blank(tag, "PWMresa", AT(m.PwmSettings.PWMedga), R::Integer).old("PWMedga", R::Integer, 2),
        Blank(tag, "PWMresa", AT(m.PwmSettings.PWMfreq), R::Long).old("PWMfreq", R::Long, 3),
    };
  // Within unit 4 the sub numbers order the values of one module: EPwmMode0, EPwmOut0, EPwmDelay0
  // and so on to EResTMR10, then module 1. The older keys are not simply the new ones with a
  // number: EIndCAPopt is spelled EindCAPopt{i} there.
  return {
      Num(tag, "EPwmDelay", AT(m.PwmSettings.EPwmDelay[p.i]), R::Byte)
          .each(0, kCcpModules).old("EPwmDelay{i}", R::Byte, 4, 2),
      Num(tag, "EPwmMode", AT(m.PwmSettings.EPwmMode[p.i]), R::Byte)
          .each(0, kCcpModules).old("EPwmMode{i}", R::Byte, 4, 0),
      Num(tag, "EPwmOut", AT(m.PwmSettings.EPwmOut[p.i]), R::Byte)
          .each(0, kCcpModules).old("EPwmOut{i}", R::Byte, 4, 1),
      Num(tag, "EIndCCP", AT(m.PwmSettings.EIndCCP[p.i]), R::Integer)
          .each(0, kCcpModules).old("EIndCCP{i}", R::Integer, 4, 3),
      Num(tag, "EIndCAPopt", AT(m.PwmSettings.EIndCAPopt[p.i]), R::Integer)
          .each(0, kCcpModules).old("EindCAPopt{i}", R::Integer, 4, 4),
      Num(tag, "EIndCOMPopt", AT(m.PwmSettings.EIndCOMPopt[p.i]), R::Integer)
          .each(0, kCcpModules).old("EIndCOMPopt{i}", R::Integer, 4, 5),
      Num(tag, "EResTMR1", AT(m.PwmSettings.EResTMR1[p.i]), R::Integer)
          .each(0, kCcpModules).old("EResTMR1{i}", R::Integer, 4, 6),
      Blank(tag, "EPWMresa", AT(m.PwmSettings.EPWMresa), R::Integer).old("EPWMresa", R::Integer, 1),
      Blank(tag, "EPWMresa", AT(m.PwmSettings.EPWMedga), R::Integer).old("EPWMedga", R::Integer, 2),
      Blank(tag, "EPWMresa", AT(m.PwmSettings.EPWMfreq), R::Long).old("EPWMfreq", R::Long, 3),
  };
}

#undef AT

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. from must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Built at the first call and constant from then on. The FieldRefs in Layout point into this
// table, so its blocks and rows must not move or change afterwards.
const std::vector<SettingsBlock>& Schema() {
  static const std::vector<SettingsBlock> table = Build();
  return table;
}

// Turns the table into the list of records as the .vdk file has them, by visiting each position of
// each block and expanding tag and key. Neighbouring fields with the same tag and key join into
// one record: the two Cob4 rows of KEYBOARD do, and so do the rows of all four counters.
const std::vector<RecordLayout>& Layout() {
  static const std::vector<RecordLayout> layout = [] {
    std::vector<RecordLayout> records;
    bool open = false;  // the last record takes further fields
    for (const SettingsBlock& block : Schema())
      for (int a = 0; a < block.outer; ++a)
        for (int b = 0; b < block.inner; ++b)
          for (const SettingRow& row : block.rows) {
            // A row without a field in this form is passed over without closing the open record,
            // so the fields around it stay together.
            if (row.form == Form::None) continue;
            for (int i = row.from; i < row.to; ++i) {
              const Pos p{a, b, i};
              const std::string tag = Expand(row.tag, block, p);
              const std::string key = Expand(row.key, block, p);
              // open is false at the start, which also keeps back() from being called on an empty
              // list. Only the last record is compared, so a key that turns up again later, such
              // as ConfigVal1100, gets a record of its own.
              if (!open || records.back().tag != tag || records.back().key != key)
                records.push_back(RecordLayout{tag, key, {}});
              records.back().fields.push_back(FieldRef{&block, &row, p});
              // A row with the element in its key closes the record after one field, so the next
              // field starts a new one whatever its key is.
              open = !row.keyHasElement();
            }
          }
    return records;
  }();
  return layout;
}

// Fills the placeholders of a tag or key for one position. PORT{a}{b} at (1,0) gives PORT10, and
// {A}.Pol for the second comparator gives p12(0).Pol. Other text in braces passes through
// unchanged, as {DeviceName} does, and so does {A} in a block without older names.
std::string Expand(const std::string& pattern, const SettingsBlock& block, const Pos& p) {
  if (pattern.find('{') == std::string::npos) return pattern;
  std::string text = pattern;
  const auto a = static_cast<std::size_t>(p.a);
  // A block's own name goes before the number, which is how COMP{a} becomes COMP120 for a = 1 and
  // not COMP1.
  ReplaceAll(text, "{a}", a < block.names.size() ? block.names[a] : std::to_string(p.a));
  if (a < block.oldNames.size()) ReplaceAll(text, "{A}", block.oldNames[a]);
  ReplaceAll(text, "{b}", std::to_string(p.b));
  ReplaceAll(text, "{i}", std::to_string(p.i));
  return text;
}

// Writes a number to whatever the slot points at; text members and the empty slot are left alone.
// The cast cuts off fractions, and a value outside the target's range is undefined behaviour in
// C++, so rounding and range checks must be done before the call.
void Store(const Slot& slot, double value) {
  std::visit(
      [&](auto target) {
        using P = decltype(target);
        // Flags are compared with 0, so -1 and 1 both give true.
        if constexpr (std::is_same_v<P, bool*>)
          *target = value != 0;
        else if constexpr (!std::is_same_v<P, std::monostate> && !std::is_same_v<P, std::string*>)
          *target = static_cast<std::remove_pointer_t<P>>(value);
      },
      slot);
}

// The counterpart of Store: acts on text members and leaves numbers, flags and the empty slot
// alone.
void StoreText(const Slot& slot, const std::string& text) {
  if (auto* target = std::get_if<std::string*>(&slot)) **target = text;
}

// Calls both stores, and the type of the slot decides which one acts. For a number or flag, text
// that does not begin with a number counts as 0.
void Assign(const Slot& slot, const std::string& text) {
  StoreText(slot, text);
  Store(slot, text.empty() ? 0 : std::strtod(text.c_str(), nullptr));
}

// Tells whether a member holds nothing usable: an empty text, or a number that is not above 0. A
// text of one blank is not empty. Written as !(x > 0), the test also catches a VDD that is not a
// number, which x <= 0 would miss.
bool NeedsFallback(const Slot& slot) {
  return std::visit(
      [](auto target) -> bool {
        using P = decltype(target);
        if constexpr (std::is_same_v<P, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<P, std::string*>)
          return target->empty();
        else
          return !(static_cast<double>(*target) > 0);
      },
      slot);
}

// Sets the starting values of one pass. tagPrefix is compared with the tag as the table has it,
// before Expand: USB covers USBI, USBO and USBP, COMP covers COMP and COMP{a}, COMP10 matches
// nothing, and an empty prefix lets all tags through.
void ApplyInitialValues(ProjectModel& model, When when, const std::string& tagPrefix) {
  for (const SettingsBlock& block : Schema())
    for (int a = 0; a < block.outer; ++a) {
      // A negative clearedOuter sets no limit. The comparators have 1, so a NewProject pass resets
      // position 0 and leaves 1 and 2 as they are; a StartUp pass has no such limit.
      if (when == When::NewProject && block.clearedOuter >= 0 && a >= block.clearedOuter) continue;
      for (int b = 0; b < block.inner; ++b)
        for (const SettingRow& row : block.rows) {
          // The null test is for rows such as EmptyField, whose at must not be called. rfind with
          // position 0 accepts a match at the start of the tag only, so PWM does not take in EPWM.
          if (row.when != when || row.at == nullptr || row.tag.rfind(tagPrefix, 0) != 0) continue;
          for (int i = row.from; i < row.to; ++i) {
            // Goes through the rows themselves and not through Layout, so whether a row has a
            // field in the .vdk file plays no part here.
            const Slot slot = row.at(model, Pos{a, b, i});
            if (!std::holds_alternative<std::monostate>(slot)) Assign(slot, row.initial);
          }
        }
    }
}

}  // namespace veldrano::settings
