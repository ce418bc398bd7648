// The two headquarters boards that the closing screen sends applicants to.
// Fictitious numbers (the 555-01xx range is kept for fiction).
#pragma once

constexpr char kWorldHqPhone[] = "+1-202-555-0142";   // the WHQ, Brisel
constexpr char kSecondHqPhone[] = "+1-303-555-0187";  // the SHQ, Talvane
