#pragma once
// The files of an Orvik block, byte by byte. A block is a folder holding
// five files of fixed-size records (no header; the count is the file size
// divided by the record size, a trailing partial record ignored, a missing
// file empty), the label strings "TN.TTX", the description "INFO.TXT" and
// one dBase attribute table per object type letter and kind (see
// gis/exchange/tables/orvikdbf.h). The readers and writers of blockfiles.h
// name every offset by the constants below.
//
// 1. Numbers
//
//   int32, int16   little-endian, signed
//   byte           unsigned 8 bits; a Boolean is a byte, 0 false, anything
//                  else true (written 0 or 1); a set of flags is a byte,
//                  bit n for member n
//   real6          6 bytes: byte 0 the exponent e (bias 129), bytes 1..5 the
//                  39-bit fraction f (byte 1 least significant, byte 5 bits
//                  0..6 most), byte 5 bit 7 the sign s; the value is
//                  (-1)^s * (1 + f / 2^39) * 2^(e - 129), and e = 0 is zero
//                  whatever the other bytes hold. Zero is written as six
//                  zero bytes; a double's fraction is rounded to 39 bits
//                  (the first dropped bit added, ties away from zero); an
//                  exponent below 1 is written as zero, one above 255
//                  fails. 1.0 is 81 00 00 00 00 00, -2.0 82 00 00 00 00 80.
//   TSour          12 bytes: Y real6 at 0, X real6 at 6 (S-JTSK metres,
//                  positive, Y westwards, X southwards). The model holds
//                  X = -Y, Y = -X; a Gauss-Krüger block X = Y, Y = X.
//   TObdelnik      24 bytes: PH TSour at 0 (smaller Y and X), LD TSour at 12
//
// 2. Record files (an object's number is its record index; record 0 of
//    TN.LIN, TN.ARE and TN.PNT is a placeholder, never an object)
//
//   TN.CRD  TSour, 12 bytes: record i is coordinate i
//
//   TN.LIN  TLin, 103 bytes
//     0 Cislo int32      4 Druh int16        6 Presnost byte
//     7 Atributy byte    8 Vybrana byte      9 Barva int16
//    11 Znacka int16    13 Symbol int16     15 Cas int32 (written 0)
//    19 PrvniSour int32 23 PosledniSour int32
//    27 DrziSe: four links of 5 bytes (Koho int32, Zaruku byte):
//       27 Levou.Rukou  32 Levou.Nohou  37 Pravou.Rukou  42 Pravou.Nohou
//    47 LevaPlocha int32 51 PravaPlocha int32 55 Delka real6
//    61 OpsanyObdelnik TObdelnik
//    85 PolohaSymbolu: Sour TSour at 85, UhelKolmice real6 at 97
//     Atributy: 0 deleted, 1 without topology, 2 curve, 3 circle, 4..7
//     curve kinds not interpreted. Deleted, curve and circle lines are
//     not read as lines.
//
//   TN.ARE  TPlocha, 71 bytes
//     0 Cislo int32      4 Druh int16        6 Atributy byte
//     7 Vybrana byte     8 Barva int16      10 Znacka int16
//    12 Cas int32       16 PrvniLinie int32 20 PosledniLinie int32 (0)
//    24 MaEnklavu byte  25 CisloOtce int32  29 Sour TSour
//    41 OpsanyObdelnik TObdelnik            65 Vymera real6
//     Atributy: 0 not treated, 1 without links, 2 deleted; a record is
//     usable when none of them is set and Vymera > 0.001.
//
//   TN.PNT  TBod, 35 bytes
//     0 Cislo int32      4 Druh int16        6 Presnost byte
//     7 Atributy byte (bit 0 deleted)        8 Vybrana byte
//     9 Barva int16     11 Znacka int16     13 reserved, 4 zero bytes
//    17 Sour TSour      29 Uhel real6
//     A point is in range when Y and X lie in 0..2 000 000.
//
//   TN.TBX  TTextBox, 85 bytes
//     0 Cislo int32      4 Druh int16        6 Vybrana byte
//     7 reserved 4      11 TextAtrib byte (bit 0 deleted)
//    12 TextMode byte   13 OrvikFont byte   14 StartPoint TSour
//    26 Height real6    32 WidthCoef real6  38 Direction real6
//    44 flag byte (written 1)               45 Slope real6
//    51 Distance real6  57 Barva int16      59 Znacka int16
//    61 reserved, 24 zero bytes
//   TN.TTX  text, CR LF: line i is the string of TN.TBX record i, every
//           record (deleted ones and record 0) taking its line.
//
// 3. INFO.TXT: lines name=value, names in any case. SOURADNYSYSTEM
//    "GAUSS-KRUGER" (any case, blanks and NULs around it trimmed) is
//    Gauss-Krüger, anything else S-JTSK (written "JTSK"); CODEPAGE 1 or 867
//    Kamenický, 2 or 852 Latin 2, 1250 Windows, else IBM; OPSANYOBDELNIKBLOKU
//    four numbers (smaller Y, smaller X, larger Y, larger X) separated by
//    anything but digits, signs and the point; an unreadable number and
//    all after it are 0; first and third both 0: no extent.
//
// 4. An empty block: one placeholder record in each record file (TN.CRD
//    zeros; TN.LIN Atributy 1; TN.ARE Atributy 4; TN.PNT byte 7 = 1; TN.TBX
//    TextAtrib 1; all else zero) and TN.TTX the one line "Kavra-export pro
//    Orvik (2002) ... soubor textu pro blok " and the block's path.
#include <cstddef>

namespace dx::orvik::format {

inline constexpr int kReal6Size = 6;
inline constexpr int kReal6Bias = 129;
inline constexpr int kSourSize = 12;
inline constexpr int kObdelnikSize = 24;
inline constexpr int kLinkSize = 5;

inline constexpr const char* kCrdFile = "TN.CRD";
inline constexpr const char* kLinFile = "TN.LIN";
inline constexpr const char* kAreFile = "TN.ARE";
inline constexpr const char* kPntFile = "TN.PNT";
inline constexpr const char* kTbxFile = "TN.TBX";
inline constexpr const char* kTtxFile = "TN.TTX";
inline constexpr const char* kInfoFile = "INFO.TXT";

namespace crd {
inline constexpr int kSize = 12;
inline constexpr int Y = 0, X = 6;
}  // namespace crd

namespace lin {
inline constexpr int kSize = 103;
inline constexpr int Cislo = 0, Druh = 4, Presnost = 6, Atributy = 7, Vybrana = 8, Barva = 9, Znacka = 11,
                     Symbol = 13, Cas = 15, PrvniSour = 19, PosledniSour = 23, DrziSe = 27, LevaPlocha = 47,
                     PravaPlocha = 51, Delka = 55, OpsanyObdelnik = 61, PolohaSour = 85, UhelKolmice = 97;
// Offsets of the four links inside DrziSe.
inline constexpr int LevouRukou = 0, LevouNohou = 5, PravouRukou = 10, PravouNohou = 15;
inline constexpr unsigned char ZrusenaL = 1, Netopologicka = 2, lnKrivka = 4, lnKruznice = 8;
}  // namespace lin

namespace are {
inline constexpr int kSize = 71;
inline constexpr int Cislo = 0, Druh = 4, Atributy = 6, Vybrana = 7, Barva = 8, Znacka = 10, Cas = 12,
                     PrvniLinie = 16, PosledniLinie = 20, MaEnklavu = 24, CisloOtce = 25, Sour = 29,
                     OpsanyObdelnik = 41, Vymera = 65;
inline constexpr unsigned char NeosetrenaP = 1, PlochaBezVazby = 2, ZrusenaP = 4;
}  // namespace are

namespace pnt {
inline constexpr int kSize = 35;
inline constexpr int Cislo = 0, Druh = 4, Presnost = 6, Atributy = 7, Vybrana = 8, Barva = 9, Znacka = 11,
                     Reserved = 13, Sour = 17, Uhel = 29;
inline constexpr unsigned char Zruseny = 1;
inline constexpr double kMinCoordinate = 0, kMaxCoordinate = 2000000;
}  // namespace pnt

namespace tbx {
inline constexpr int kSize = 85;
inline constexpr int Cislo = 0, Druh = 4, Vybrana = 6, Reserved = 7, TextAtrib = 11, TextMode = 12,
                     OrvikFont = 13, StartPoint = 14, Height = 26, WidthCoef = 32, Direction = 38, Flag = 44,
                     Slope = 45, Distance = 51, Barva = 57, Znacka = 59, Reserved2 = 61;
inline constexpr unsigned char ZrusenT = 1;
}  // namespace tbx

}  // namespace dx::orvik::format
