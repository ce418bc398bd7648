// The application file: a Misc Info block, a block for each gate answered yes,
// the closing rule and an empty line, every line ended by CR LF.
#include "appfile/application_file.h"

#include "answers/answers.h"
#include "platform/platform.h"

// In a line's pattern a byte from 1 to 27 stands for that answer's text.
struct FileLine {
  uint8_t needed;    // the line is written only when this answer is not empty; 0 is always empty
  const char* pattern;
};

struct FileBlock {
  uint8_t gate;  // the yes/no answer that opens the block, or 0 for always
  const char* rule;
  FileLine lines[8];  // the unused ones have no pattern
};

static const FileBlock kBlocks[] = {
    {0,
     "------------------- Misc Info ----------------------------",
     {{1, "Handle.....: \x01"}, {2, "Age........: \x02"}, {3, "Abrevation.: \x03"}, {4, "Country....: \x04"},
      {5, "Real Name..: \x05"}, {6, "Voice......: \x06"}, {7, "Data.......: \x07"}, {8, "Email......: \x08"}}},
    {9, "------------------- Artist -----------------", {{10, "Type of artist.: \x0A"}, {11, "Pieces/month...: \x0B"}}},
    {12,
     "------------------- Courier -------------------",
     {{12, "\x01 calls these boards:"}, {13, "[\x0D]"}, {14, "[\x0E]"}, {15, "[\x0F]"}}},
    {16,
     "--------------------- Coder -------------------",
     {{17, "\x01 is a coder that programs in \x11 (\x13 hours/week)"}, {18, "\x05 likes to code \x12"}}},
    {20, "------------------------ Modder ------------------", {{21, "Software.....: \x15"}, {22, "Pieces/Month.: \x16"}}},
    {23,
     "----------------------- Hq/Dist -------------------",
     {{24, "Name of board.: \x18"}, {25, "Phone.........: \x19"}, {26, "Affils.........: "}, {26, "[\x1A]"}, {27, "[\x1B]"}}},
};

static const char kClosingRule[] = "-------------------------------------------------------------";

static void WriteLine(const LongText& line) {
  WriteTextFile(line.chars, line.length);
  WriteTextFileLineBreak();
  CheckIO();
}

static void WritePattern(const char* pattern) {
  LongText line;
  line.length = 0;
  for (; *pattern != 0; ++pattern) {
    const uint8_t byte = static_cast<uint8_t>(*pattern);
    if (byte <= kAnswerCount)
      AppendText(line, Answers[byte]);
    else
      AppendChar(line, byte);
  }
  WriteLine(line);
}

// The name is answer 3 and "-app.nfo". Bytes that the platform's names may not
// hold become '_', so the file never lands outside the current directory.
static void CreateApplicationFile() {
  LongText name;
  name.length = 0;
  const AnswerText& abbreviation = Answers[3];
  for (uint8_t i = 0; i < abbreviation.length; ++i) {
    const uint8_t byte = abbreviation.chars[i];
    AppendChar(name, FileNameMayContain(byte) ? byte : static_cast<uint8_t>('_'));
  }
  AppendLiteral(name, "-app.nfo");
  CreateTextFile(name.chars, name.length);
  CheckIO();
}

void WriteApplicationFile() {
  CreateApplicationFile();
  for (const FileBlock& block : kBlocks) {
    if (block.gate != 0 && !IsYes(Answers[block.gate])) continue;
    WritePattern(block.rule);
    for (const FileLine& line : block.lines) {
      if (line.pattern == 0) break;
      if (Answers[line.needed].length > 0) WritePattern(line.pattern);
    }
  }
  WritePattern(kClosingRule);
  WritePattern("");
  CloseTextFile();
  CheckIO();
}
