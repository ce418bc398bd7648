#include "fuzz/expected_application_file.h"

#include "platform/codepage/cp437.h"

namespace fuzz_support {

namespace {

std::string Of(const AnswerText& text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

bool Yes(const AnswerText& gate) { return gate.length > 0 && (gate.chars[0] == 'Y' || gate.chars[0] == 'y'); }

}  // namespace

std::string ExpectedFileName(const AnswerText& abbreviation) {
  std::string name;
  for (int i = 0; i < abbreviation.length; ++i) {
    const uint8_t byte = abbreviation.chars[i];
    cp437::AppendUtf8(name, byte == 0 || byte == '/' ? U'_' : cp437::Glyph(byte));
  }
  return name + "-app.nfo";
}

std::string ExpectedApplicationFile(const AnswerText* a) {
  std::string file;
  auto line = [&](const std::string& text) { file += text + "\r\n"; };
  auto given = [&](int i) { return a[i].length > 0; };
  auto field = [&](int i, const char* label) {
    if (given(i)) line(label + Of(a[i]));
  };
  auto bracketed = [&](int i) {
    if (given(i)) line('[' + Of(a[i]) + ']');
  };

  line("------------------- Misc Info ----------------------------");
  field(1, "Handle.....: ");
  field(2, "Age........: ");
  field(3, "Abrevation.: ");
  field(4, "Country....: ");
  field(5, "Real Name..: ");
  field(6, "Voice......: ");
  field(7, "Data.......: ");
  field(8, "Email......: ");
  if (Yes(a[9])) {
    line("------------------- Artist -----------------");
    field(10, "Type of artist.: ");
    field(11, "Pieces/month...: ");
  }
  if (Yes(a[12])) {
    line("------------------- Courier -------------------");
    line(Of(a[1]) + " calls these boards:");
    bracketed(13);
    bracketed(14);
    bracketed(15);
  }
  if (Yes(a[16])) {
    line("--------------------- Coder -------------------");
    if (given(17)) line(Of(a[1]) + " is a coder that programs in " + Of(a[17]) + " (" + Of(a[19]) + " hours/week)");
    if (given(18)) line(Of(a[5]) + " likes to code " + Of(a[18]));
  }
  if (Yes(a[20])) {
    line("------------------------ Modder ------------------");
    field(21, "Software.....: ");
    field(22, "Pieces/Month.: ");
  }
  if (Yes(a[23])) {
    line("----------------------- Hq/Dist -------------------");
    field(24, "Name of board.: ");
    field(25, "Phone.........: ");
    if (given(26)) line("Affils.........: ");
    bracketed(26);
    bracketed(27);
  }
  line(std::string(61, '-'));
  line("");
  return file;
}

}  // namespace fuzz_support
