#pragma once
// Built-in species tables of forest mensuration: the species type that selects
// a growth curve, a volume equation and a site-class scale for a species
// abbreviation, the species group, synonyms of rarer codes, and two name
// tables of the forest typology (target management sets, the ecological
// category of a forest-type set). Everything here is fixed data; nothing is
// read from files.
//
// Species codes are compared as three characters: a two-character code is
// padded with one blank ("SM " for SM).
//
// Species types (0-14): 0 spruce, 1 pine, 2 larch, 3 fir, 4 oak, 5 beech,
// 6 ash, 7 birch, 8 alder, 9 poplar, 10 hornbeam, 11 black locust,
// 12 Douglas fir, 13 a species without a growth model, 14 a code not found.
// Species groups (0-4): 0 spruce, fir, Douglas fir; 1 pines and larch;
// 2 broadleaves; 3 oaks, elms, walnut; 4 others.
#include <QChar>
#include <QString>

#include <utility>
#include <vector>

constexpr int kSpeciesTypeSpruce = 0;
constexpr int kSpeciesTypePine = 1;
constexpr int kSpeciesTypeLarch = 2;
constexpr int kSpeciesTypeFir = 3;
constexpr int kSpeciesTypeOak = 4;
constexpr int kSpeciesTypeBeech = 5;
constexpr int kSpeciesTypeAsh = 6;
constexpr int kSpeciesTypeBirch = 7;
constexpr int kSpeciesTypeAlder = 8;
constexpr int kSpeciesTypePoplar = 9;
constexpr int kSpeciesTypeHornbeam = 10;
constexpr int kSpeciesTypeBlackLocust = 11;
constexpr int kSpeciesTypeDouglasFir = 12;
constexpr int kSpeciesTypeNoModel = 13;  // KR, KOS, TS, JAL
constexpr int kSpeciesTypeNotFound = 14;
constexpr int kSpeciesGroupOther = 4;

// Upper-cased, blanks removed, replaced through the synonym table; empty
// when the code is in no row.
QString NormalizeSpeciesSynonym(const QString& code);
// The code cut to three characters, normalised through the synonyms, padded
// to three; the growth type of the first matching row, 14 when none.
int GetGrowthSpeciesType(const QString& code);
// The same through the volume type table (stem-volume equation only).
int GetVolumeSpeciesType(const QString& code);
// ASCII letters upper-cased (no synonyms, blanks kept), a two-character code
// padded; the group of the first matching row, 4 when none.
int GetSpeciesGroup(const QString& code);
// Group to the growth kind of its representative species: 0 -> 0, 1 -> 1,
// 2 -> 5, 3 -> 4, 4 and anything else -> 14.
int GroupToGrowthKind(int group);
// "SM ", "BO ", ... "KR " for types 0-13, "XXX" for 14; empty otherwise.
QString GrowthKindToSpeciesCode(int type);
// a-z to A-Z; everything else unchanged.
QChar UpCaseAsciiChar(QChar c);

// Name of the target management set whose code, read as an integer, equals
// the argument; empty when none.
QString GetCilHSName(int code);
// The built-in table of target management sets in its order (00, 01, 02,
// 03, 13, 19, ...): each row's code and name.
std::vector<std::pair<int, QString>> CilHSTabulka();
// The trimmed management-set code as an integer (0 when it is not made of
// digits only or does not fit), mod 1000, divided by 10: "251" and "1251"
// give 25.
int HSCodeToCilHS(const QString& code);
// Ecological category of a forest type ("3K1" -> "KYSELÁ") from the
// letter in its second character (exact case); empty for codes shorter than
// two characters and for letters of no category.
QString GetSLTCategoryForLT(const QString& code);
