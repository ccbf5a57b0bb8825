/*
 * Links several sets of names for the same code lists, so that code can go from a property name
 * held as text to a typed key and from there to fixed descriptive data. FindCodeList turns a
 * facade name into a TCodeList, CodeListInfo turns that into a record, and the slots in the record
 * lead on to TbSlotFile on the Paradox side or FdSlotName on the SQLite side. The wrapper
 * functions work the same way, and a wrapper record points back at a container slot. The four
 * macro-built enumerations are numbered independently, so crossing between them needs a record,
 * not a cast.
 */
#pragma once
// The reference list of every code list the forest side reads: the facade
// property, where the code list comes from in each storage mode (a slot of
// the Paradox container, a slot of the SQLite code-list object and the
// SQLite table behind it), the key fields it is searched by, the fields the
// lookups and records read from it, and what it codes.
//
// The lists below are X-macros so that the enumerations, the named
// accessors of the container and the facade, and the tables of this file
// are generated from one place and cannot drift apart.
#include <QString>

#include <span>

// ---- The Paradox container's table slots (property name, file under the
// code-list folder; nullptr: filled only from outside, never opened by the
// container) ----------------------------------------------------------------
#define DX_CISELNIK_TB_SLOTS(X)                                                                              \
    X(Tb_LT, "Cis_LT.db")                                                                                    \
    X(Tb_SLT, "Cis_SLT.db")                                                                                  \
    X(Tb_Ktg, "Kategori.db")                                                                                 \
    X(tb_nal, "Cis_nale.db")                                                                                 \
    X(tb_tvar, "tvar.db")                                                                                    \
    X(tb_HZ, "Zpusob.db")                                                                                    \
    X(tb_ZJZ, "CIS_ZJZ.DB")                                                                                  \
    X(tb_ZVL_Stat, "ZVL_STAT.DB")                                                                            \
    X(tb_ZVL_StatZkr, "ZVL_St_Zkr.DB")                                                                       \
    X(tb_Druh_vla, "DRUH_VLA.DB")                                                                            \
    X(Tb_RustTab, "RustTab.DB")                                                                              \
    X(Tb_PaOh, "CIS_PAOH.DB")                                                                                \
    X(tb_LeOb98, "Cis_LeOb.db")                                                                              \
    X(tb_LeOb99, "CisLeOb99.db")                                                                             \
    X(tb_Podob, "Cis_Podob.db")                                                                              \
    X(tb_sdr_por, "SDR_POR.DB")                                                                              \
    X(tb_Druh_poz, "DRUH_POZ.DB")                                                                            \
    X(tb_Biotop, "Biotop.DB")                                                                                \
    X(tb_Pot_vla, "POT_VLA.DB")                                                                              \
    X(tb_TeTy1, "CIS_TETY.DB")                                                                               \
    X(tb_PLT, "CIS_PLT.DB")                                                                                  \
    X(tb_EVL, "C_OCHR_EVL.DB")                                                                               \
    X(tb_ZONA1, "C_OCHR_ZONY.DB")                                                                            \
    X(tb_ZONA_2020, "C_OCHR_ZONYNP2022.DB")                                                                  \
    X(tb_PO, "C_OCHR_PO.DB")                                                                                 \
    X(tb_CHKO, "C_OCHR_CHKO.DB")                                                                             \
    X(tb_NP, "C_OCHR_NP.DB")                                                                                 \
    X(tb_NPP, "C_OCHR_NPP.DB")                                                                               \
    X(tb_NPR, "C_OCHR_NPR.DB")                                                                               \
    X(tb_PP, "C_OCHR_PP.DB")                                                                                 \
    X(tb_PR, "C_OCHR_PR.DB")                                                                                 \
    X(TB_SCHU, "C_OCHR_SCHU.DB")                                                                             \
    X(tb_Gen_PUV, "CIS_Gen_PUV.DB")                                                                          \
    X(tb_LVS, "CIS_LVS.DB")                                                                                  \
    X(tb_TypManag, "CISManag.DB")                                                                            \
    X(tb_TechTyp, "technTyp.DB")                                                                             \
    X(tb_ORP, "ORP.DB")                                                                                      \
    X(tbObce6, "Obce.db")                                                                                    \
    X(Tb9_6Win, "9_6_WIN.db")                                                                                \
    X(tb_KuOrpKraj, "KuOrpKraj.DB")                                                                          \
    X(tb_KU6a, "KU6.DB")                                                                                     \
    X(tb_KU6b, "KU.DB")                                                                                      \
    X(tb_Kval_P, "Kval_P.db")                                                                                \
    X(tb_Duv_tezb, "Duv_Tezb.db")                                                                            \
    X(tb_OmezeniTO, "CisOmezeniTO.db")                                                                       \
    X(tb_Druh_Zal, "Druh_Zal.db")                                                                            \
    X(tb_Dan, "Cis_Dan.db")                                                                                  \
    X(tb_genKl, "Gen_Klas.db")                                                                               \
    X(tb_imise98, "Imise.db")                                                                                \
    X(tb_imise99, "Imise99.db")                                                                              \
    X(TB_Cis_Ost, "Cis_ost.db")                                                                              \
    X(TB_Cis_Jine, "Cis_Jine.db")                                                                            \
    X(TB_Cis_Bezl, "Cis_Bezl.db")                                                                            \
    X(tb_posk, "Cis_Posk.DB")                                                                                \
    X(Tb_puvod, "PUVOD_DR.DB")                                                                               \
    X(tb_DrevCis, "CIS_DREV.DB")                                                                             \
    X(TB_Zp_TEZBY, "Zp_TEZBY.db")                                                                            \
    X(TB_ODVOZ_TEZ, "ODV_TEZ.db")                                                                            \
    X(Tb_PorPO, nullptr)                                                                                     \
    X(Tb_PorPP, nullptr)                                                                                     \
    X(Tb_PorPR, nullptr)                                                                                     \
    X(Tb_PorNPP, nullptr)                                                                                    \
    X(Tb_PorNPR, nullptr)                                                                                    \
    X(Tb_PorSCHU, nullptr)                                                                                   \
    X(Tb_PorEVL, nullptr)                                                                                    \
    X(Tb_PorNP, nullptr)                                                                                     \
    X(Tb_PorCHKO, nullptr)                                                                                   \
    X(Tb_PorKtg, nullptr)                                                                                    \
    X(Tb_PorZvl, nullptr)                                                                                    \
    X(Tb_Probir, nullptr)                                                                                    \
    X(Tb_HS, nullptr)                                                                                        \
    X(Tb_PorKtg1, nullptr)                                                                                   \
    X(tb_PLT_LT, nullptr)                                                                                    \
    X(Tb_PorZvlSt, nullptr)                                                                                  \
    X(tb_Majetky, nullptr)                                                                                   \
    X(tb_Katastry, nullptr)                                                                                  \
    X(tb_OLH, nullptr)                                                                                       \
    X(Tb_OrgUr1, nullptr)                                                                                    \
    X(Tb_OrgUr2, nullptr)                                                                                    \
    X(Tb_OrgUr3, nullptr)                                                                                    \
    X(TB_MelDrVyhl, nullptr)

// ---- The container's table-class wrappers (property, code list, element
// name, address field, name field; nullptr: not set) --------------------------
#define DX_CISELNIK_TB_WRAPPERS(X)                                                                           \
    X(Tb_LTClass, Tb_LT, "LT", "KOD", "KOD")                                                                 \
    X(Tb_SLTClass, Tb_SLT, "SLT", "KOD", "KOD")                                                              \
    X(Tb_KTGClass, Tb_Ktg, "KATEGORIE", "KOD", "KOD")                                                        \
    X(Tb_NalClass, tb_nal, "NALEHAVOST", "KOD", "KOD")                                                       \
    X(Tb_TvarClass, tb_tvar, "HOSP_TV", "KOD", "KOD")                                                        \
    X(Tb_HZClass, tb_HZ, "HOSP_ZP", "KOD", "KOD")                                                            \
    X(Tb_ZJZClass, tb_ZJZ, "ZJZ", "KOD", "KOD")                                                              \
    X(Tb_ZVL_StatClass, tb_ZVL_Stat, "ZVL_STATUT", "KOD", "KOD")                                             \
    X(Tb_ZVL_StatZkrClass, tb_ZVL_StatZkr, "ZVL_STATUT", "KOD", "KOD")                                       \
    X(Tb_Druh_vlaClass, tb_Druh_vla, "DRUH_VLAST", "KOD", "KOD")                                             \
    X(Tb_RustTabClass, Tb_RustTab, nullptr, nullptr, nullptr)                                                \
    X(Tb_PaOhClass, Tb_PaOh, "PASMA_OHR", "KOD", "KOD")                                                      \
    X(Tb_LeOb98Class, tb_LeOb98, "LES_OBL", "KOD", "KOD")                                                    \
    X(Tb_LeOb99Class, tb_LeOb99, "LES_OBL", "KOD", "KOD")                                                    \
    X(Tb_PodobClass, tb_Podob, "LES_OBL", "KOD", "KOD")                                                      \
    X(Tb_Sdr_porClass, tb_sdr_por, "Sdr_Por", "KOD", "KOD")                                                  \
    X(Tb_Druh_pozClass, tb_Druh_poz, "DRUH_POZ", "KOD", "KOD")                                               \
    X(Tb_BiotopClass, tb_Biotop, "popis", "KOD", "KOD")                                                      \
    X(Tb_Pot_vlaClass, tb_Pot_vla, "Pot_Vla", "KOD", "KOD")                                                  \
    X(Tb_TetyClass, tb_TeTy1, "TER_TYPY", "KOD", "KOD")                                                      \
    X(Tb_TypManagClass, tb_TypManag, "TypManag", "KOD", "KOD")                                               \
    X(Tb_Kval_PClass, tb_Kval_P, "KVAL_P", "KOD", "KOD")                                                     \
    X(Tb_Duv_tezbClass, tb_Duv_tezb, "DUV_TEZBY", "KOD", "KOD")                                              \
    X(Tb_OmezeniTOClass, tb_OmezeniTO, "DUV_TEZBY", "KOD", "KOD")                                            \
    X(Tb_Druh_zalClass, tb_Druh_Zal, "DRUH_ZAL", "KOD", "KOD")                                               \
    X(Tb_DanClass, tb_Dan, "Dan", "KOD", "KOD")                                                              \
    X(Tb_KatastryClass, tb_Katastry, "Katastry", "KOD", "KOD")                                               \
    X(Tb_OLHClass, tb_OLH, "OLH", "KOD", "KOD")                                                              \
    X(Tb_GenKLClass, tb_genKl, "GEN_KLAS", "KOD", "KOD")                                                     \
    X(Tb_Imise98Class, tb_imise98, "IMISE", "KOD", "KOD")                                                    \
    X(Tb_Imise99Class, tb_imise99, "IMISE", "KOD", "KOD")                                                    \
    X(Tb_PuvodClass, Tb_puvod, "PUVOD_DR", "KOD", "KOD")                                                     \
    X(Tb_PoskClass, tb_posk, "SKODY", "KOD", "KOD")                                                          \
    X(Tb_OrgUr1Class, Tb_OrgUr1, "OrgUr1", "KOD", "KOD")                                                     \
    X(Tb_OrgUr2Class, Tb_OrgUr2, "OrgUr2", "KOD", "KOD")                                                     \
    X(Tb_OrgUr3Class, Tb_OrgUr3, "OrgUr3", "KOD", "KOD")                                                     \
    X(Tb_HSClass, Tb_HS, "HS", "CISLO_HS", "CISLO_HS")                                                       \
    X(Tb_PorKtgClass, Tb_PorKtg1, "PorKtg", "ID", "ID")                                                      \
    X(Tb_MAjetkyClass, tb_Majetky, "Majetky", "MAJ_KOD", "MAJ_KOD")                                          \
    X(Tb_DrevCisClass, tb_DrevCis, "DREVINY", "", "CKOD")                                                    \
    X(TB_Cis_BezlClass, TB_Cis_Bezl, "Cis_bezl", "KOD", "KOD")                                               \
    X(TB_Cis_JineClass, TB_Cis_Jine, "Cis_Jine", "KOD", "KOD")                                               \
    X(TB_Cis_OstClass, TB_Cis_Ost, "Cis_ost", "KOD", "KOD")                                                  \
    X(TB_Zp_TEZBYClass, TB_Zp_TEZBY, "Zp_TEZBY", "KOD", "KOD")                                               \
    X(TB_ODVOZ_TEZClass, TB_ODVOZ_TEZ, "ODVOZ_TEZ", "KOD", "KOD")

// ---- The SQLite code-list object's query slots --------------------------------
#define DX_CISELNIK_VCL_SLOTS(X)                                                                             \
    X(fd_LT)                                                                                                 \
    X(fd_SLT)                                                                                                \
    X(fd_PLT)                                                                                                \
    X(fd_PLT_LT)                                                                                             \
    X(fd_LVS)                                                                                                \
    X(fd_LeOb98)                                                                                             \
    X(fd_LeOb99)                                                                                             \
    X(fd_Podob)                                                                                              \
    X(fd_Ktg)                                                                                                \
    X(fd_TeTy1)                                                                                              \
    X(fd_tvar)                                                                                               \
    X(fd_HZ)                                                                                                 \
    X(fd_ZJZ)                                                                                                \
    X(fd_nal)                                                                                                \
    X(fd_Duv_tezb)                                                                                           \
    X(fd_Zp_TEZBY)                                                                                           \
    X(fd_ODVOZ_TEZ)                                                                                          \
    X(fd_Druh_Zal)                                                                                           \
    X(fd_TypManag)                                                                                           \
    X(fd_TechTyp)                                                                                            \
    X(fd_Dan)                                                                                                \
    X(fd_Pot_vla)                                                                                            \
    X(fd_Kval_P)                                                                                             \
    X(fd_sdr_por)                                                                                            \
    X(fd_Druh_poz)                                                                                           \
    X(fd_Cis_Bezl)                                                                                           \
    X(fd_Cis_Jine)                                                                                           \
    X(fd_Cis_Ost)                                                                                            \
    X(fd_Druh_vla)                                                                                           \
    X(fd_ZVL_Stat)                                                                                           \
    X(fd_ZVL_StatZkr)                                                                                        \
    X(fd_PaOh)                                                                                               \
    X(fd_imise98)                                                                                            \
    X(fd_imise99)                                                                                            \
    X(fd_posk)                                                                                               \
    X(fd_Biotop)                                                                                             \
    X(fd_DrevCis)                                                                                            \
    X(fd_puvod)                                                                                              \
    X(fd_Gen_PUV)                                                                                            \
    X(fd_genKl)                                                                                              \
    X(fd_RustTab)                                                                                            \
    X(fd_PO)                                                                                                 \
    X(fd_EVL)                                                                                                \
    X(fd_CHKO)                                                                                               \
    X(fd_NP)                                                                                                 \
    X(fd_ZONA1)                                                                                              \
    X(fd_ZONA_2020)                                                                                          \
    X(fd_NPP)                                                                                                \
    X(fd_NPR)                                                                                                \
    X(fd_PP)                                                                                                 \
    X(fd_PR)                                                                                                 \
    X(fd_SCHU)                                                                                               \
    X(fd_ORP)                                                                                                \
    X(fd_KuOrpKraj)                                                                                          \
    X(FD_KU6)                                                                                                \
    X(FD_Obce6)                                                                                              \
    X(fd9_6Win)                                                                                              \
    X(fd_HS)                                                                                                 \
    X(fd_Majetky)                                                                                            \
    X(fd_OLH)                                                                                                \
    X(fd_OrgUr1)                                                                                             \
    X(fd_OrgUr2)                                                                                             \
    X(fd_OrgUr3)                                                                                             \
    X(fd_Probir)                                                                                             \
    X(fd_MelDrVyhl)                                                                                          \
    X(fd_PorKtg1)                                                                                            \
    X(fd_PorKtg)                                                                                             \
    X(fd_PorZvl)                                                                                             \
    X(fd_PorZvlSt)                                                                                           \
    X(fd_PorPO)                                                                                              \
    X(fd_PorEVL)                                                                                             \
    X(fd_PorCHKO)                                                                                            \
    X(fd_PorNP)                                                                                              \
    X(fd_PorNPP)                                                                                             \
    X(fd_PorNPR)                                                                                             \
    X(fd_PorPP)                                                                                              \
    X(fd_PorPR)                                                                                              \
    X(fd_PorSCHU)                                                                                            \
    X(fdObce6)                                                                                               \
    X(FD_Kategorie)                                                                                          \
    X(FD_Obce)                                                                                               \
    X(FD_KU)                                                                                                 \
    X(fd_HospSoubPHS)                                                                                        \
    X(FD_DrKtgPhs)                                                                                           \
    X(FD_LesTypPhs)                                                                                          \
    X(FD_SpecPodHsPHS)

// ---- The facade's code lists, national ones first ------------------------------
#define DX_CISELNIK_CODELISTS(X)                                                                             \
    X(TB_LT)                                                                                                 \
    X(TB_SLT)                                                                                                \
    X(TB_PLT)                                                                                                \
    X(TB_PLT_LT)                                                                                             \
    X(TB_LVS)                                                                                                \
    X(TB_LeOb98)                                                                                             \
    X(TB_LeOb99)                                                                                             \
    X(TB_Podob)                                                                                              \
    X(TB_Ktg)                                                                                                \
    X(TB_TeTy1)                                                                                              \
    X(TB_tvar)                                                                                               \
    X(TB_HZ)                                                                                                 \
    X(TB_ZJZ)                                                                                                \
    X(TB_nal)                                                                                                \
    X(TB_Duv_tezb)                                                                                           \
    X(TB_Zp_TEZBY)                                                                                           \
    X(TB_ODVOZ_TEZ)                                                                                          \
    X(TB_Druh_Zal)                                                                                           \
    X(TB_TypManag)                                                                                           \
    X(TB_TechTyp)                                                                                            \
    X(TB_Dan)                                                                                                \
    X(TB_Pot_vla)                                                                                            \
    X(TB_Kval_P)                                                                                             \
    X(TB_sdr_por)                                                                                            \
    X(TB_Druh_poz)                                                                                           \
    X(TB_Cis_Bezl)                                                                                           \
    X(TB_Cis_Jine)                                                                                           \
    X(TB_Cis_Ost)                                                                                            \
    X(TB_Druh_vla)                                                                                           \
    X(TB_ZVL_Stat)                                                                                           \
    X(TB_ZVL_StatZkr)                                                                                        \
    X(TB_PaOh)                                                                                               \
    X(TB_imise98)                                                                                            \
    X(TB_imise99)                                                                                            \
    X(TB_posk)                                                                                               \
    X(TB_Biotop)                                                                                             \
    X(TB_DrevCis)                                                                                            \
    X(TB_puvod)                                                                                              \
    X(TB_Gen_PUV)                                                                                            \
    X(TB_genKl)                                                                                              \
    X(TB_RustTab)                                                                                            \
    X(TB_PO)                                                                                                 \
    X(TB_EVL)                                                                                                \
    X(TB_CHKO)                                                                                               \
    X(TB_NP)                                                                                                 \
    X(TB_ZONA1)                                                                                              \
    X(TB_ZONA_2020)                                                                                          \
    X(TB_NPP)                                                                                                \
    X(TB_NPR)                                                                                                \
    X(TB_PP)                                                                                                 \
    X(TB_PR)                                                                                                 \
    X(TB_Schu)                                                                                               \
    X(TB_ORP)                                                                                                \
    X(TB_KuOrpKraj)                                                                                          \
    X(TB_KU6a)                                                                                               \
    X(TB_KU6b)                                                                                               \
    X(tbObce6)                                                                                               \
    X(Tb9_6Win)                                                                                              \
    X(TB_HS)                                                                                                 \
    X(TB_Majetky)                                                                                            \
    X(TB_OLH)                                                                                                \
    X(TB_OrgUr1)                                                                                             \
    X(TB_OrgUr2)                                                                                             \
    X(TB_OrgUr3)                                                                                             \
    X(TB_Probir)                                                                                             \
    X(TB_MelDrVyhl)                                                                                          \
    X(TB_PorKtg1)                                                                                            \
    X(TB_PorKtg)                                                                                             \
    X(TB_PorZvl)                                                                                             \
    X(TB_PorZvlSt)                                                                                           \
    X(TB_PorPO)                                                                                              \
    X(TB_PorEVL)                                                                                             \
    X(TB_PorCHKO)                                                                                            \
    X(TB_PorNP)                                                                                              \
    X(TB_PorNPP)                                                                                             \
    X(TB_PorNPR)                                                                                             \
    X(TB_PorPP)                                                                                              \
    X(TB_PorPR)                                                                                              \
    X(TB_PorSCHU)

// Values follow the macro rows from 0: Tb_LT is 0, TB_ODVOZ_TEZ is 57 and the last row with a
// file, Tb_PorPO is 58 and the first of the 23 rows with nullptr, and TB_MelDrVyhl is 80.
// Inserting a row renumbers those below it, so refer to a slot by name and do not store its
// number. The scoped enumeration is needed because TB_Cis_Ost, tbObce6 and Tb9_6Win, among others,
// are also enumerators of TCodeList and would clash in a common scope.
enum class TTbSlot : int {
// Keeps the slot name and drops the file, so a row with nullptr gets an enumerator like any other.
// The comma belongs to this definition because the list puts nothing between its rows. The two
// parameters must match the rows, or the expansion does not compile. The #undef after the list is
// needed because the next enumeration defines X with five parameters, and redefining a macro
// differently while it is still defined is an error.
#define X(name, file) name,
    // The list calls X once per row, so X(Tb_LT, "Cis_LT.db") leaves "Tb_LT," here. The
    // backslashes join the whole list into one logical line: a // comment placed inside it would
    // swallow the rows that follow, and a missing backslash would end the macro early. Count comes
    // after the last row and so equals the number of slots, 81. It grows by itself when a row is
    // added, which only holds while it stays last and no row sets a value of its own.
    DX_CISELNIK_TB_SLOTS(X)
#undef X
        Count
};

// Numbers the 45 wrappers separately from the slots they wrap. The two orders agree at first,
// which can hide a wrong cast: Tb_LTClass and Tb_LT are both 0, and Tb_TetyClass and tb_TeTy1 are
// both 19. After that they part, with Tb_TypManagClass at 20 but tb_TypManag at 34. Take the slot
// from TTbWrapperInfo::list instead. No two wrappers name the same slot, so 36 of the 81 slots,
// tb_PLT among them, have no wrapper.
enum class TTbWrapper : int {
// Only the property name survives; the slot, element name and two field names are dropped here and
// are available at run time through TTbWrapperInfo. A row must still pass all five arguments, with
// nullptr for a value that is not set, as Tb_RustTabClass does for its last three. Leaving an
// argument out would break this expansion.
#define X(name, list, element, address, nameField) name,
    // Since the second argument is discarded, a misspelt slot name in a row goes unnoticed in this
    // enumeration and is only caught where another expansion uses it as a TTbSlot value. Count
    // ends up as 45, one past Tb_PorKtgClass and the other real wrappers, and is not itself a
    // wrapper that has a record.
    DX_CISELNIK_TB_WRAPPERS(X)
#undef X
        Count
};

// Numbers the query slots of the SQLite object from fd_LT at 0 to FD_SpecPodHsPHS at 85. There are
// 86 slots but only 79 facade code lists, and a TCodeListInfo holds one slot, so at least seven
// slots cannot be reached from the catalogue. Code that has to visit the whole SQLite object must
// therefore walk this enumeration, not the catalogue.
enum class TFdSlot : int {
// One parameter is enough because these rows carry nothing but a name. Unlike a Paradox slot,
// whose file stands in its row, a query slot has its table recorded in TCodeListInfo::sqliteTable,
// so for a slot that no record refers to this header gives only the name.
#define X(name) name,
    // The prefixes fd_, FD_ and fd are part of the names and are kept as written. FD_Obce6 (55)
    // and fdObce6 (78) are two separate slots that differ by the underscore as well as by letter
    // case, so tidying the spelling of either could merge or confuse them. Both must remain for
    // code that names them to compile.
    DX_CISELNIK_VCL_SLOTS(X)
#undef X
        Count
};

// The key the rest of the catalogue is built on: its order is also the order of the records in
// CodeListCatalogue, so moving a row here moves the place where its record is expected. The first
// 56 values are 0 for TB_LT up to 55 for TB_KU6b. Two container slots, tb_OmezeniTO and
// tb_Katastry, have no entry of the same name here, which accounts for 79 lists against 81 slots.
enum class TCodeList : int {
// The same one-parameter form as for the query slots, but the resulting numbers must not be mixed.
// TB_KuOrpKraj and fd_KuOrpKraj are both 53, and the names before them also pair up, yet TB_HS is
// 58 while fd_HS is 57. A cast from one enumeration to the other would pass a test on the early
// lists and pick the wrong query on later ones.
#define X(name) name,
    // The section heading of the list promises national lists first, so a new row belongs in its
    // own group and not simply at the end. Count becomes 79, which lets a loop run from 0 while
    // the value is below Count and cast each value back to TCodeList. Names shared with TTbSlot
    // still get different numbers: TB_Cis_Ost is 27 here and 50 there, tbObce6 is 56 here and 37
    // there.
    DX_CISELNIK_CODELISTS(X)
#undef X
        Count
};

// The SQLite database a code list's table lives in.
enum class TCodeListDatabase {
    // As the first enumerator this has the value 0, so a record whose initialiser stops before the
    // database field says that there is no SQLite source instead of naming a wrong one. Test for
    // it before looking at the table name or choosing a connection, because the record still has a
    // sqliteSlot value even for a list with no SQLite source.
    None,            // SQLite mode offers no such code list
    // Not tied to a management unit, unlike the two values that follow. The table name alone does
    // not tell which database to ask, so a caller has to use this value together with sqliteTable.
    CodeLists,       // the national code-list database
    // Knowing that a list belongs to a unit does not settle where its table is, because unit data
    // is divided between this database and the stand-category one. IsUnitCodeList answers the
    // first question and this enumeration the second.
    Phs,             // the unit's management-set database
    // Kept apart from Phs because it is a different database of the same unit: a query sent to the
    // other one would look for its table in the wrong place. A further database needs a new value
    // here and a matching case wherever code chooses a connection by this type.
    StandCategories  // the unit's stand-category database
};

// A plain aggregate with no constructor, so its initialisers are matched to the fields by position
// unless they are named. Several neighbouring fields are const char*, and swapping two of them
// compiles without complaint; check the order when adding a record or a field. The record does not
// own its strings and frees nothing, so they must outlive it, as string literals do.
struct TCodeListInfo {
    // The text form of the enumerator, and the name FindCodeList is asked for. That search ignores
    // letter case, so two lists must not have names that differ only in case. The current 79 names
    // meet this: TB_PorKtg and TB_PorKtg1, for example, differ by a character. The spelling
    // follows the row, so the prefix can be TB_, Tb or tb.
    const char* facadeProperty;  // "TB_LT"
    // Pass it to TbSlotFile to learn which file is opened; a null answer means the table has to be
    // attached from outside before it can be read. There is no neutral value at 0: a slot left out
    // of an initialiser becomes Tb_LT, which is a real code list, so the field must be given
    // explicitly.
    TTbSlot paradoxSlot;         // the container's slot in Paradox mode
    // Independent of paradoxSlot, since the two objects number their slots differently: tb_PLT is
    // 20 and fd_PLT is 2. As with the Paradox slot, 0 is a real entry, fd_LT, and does not mean
    // that nothing is assigned. Whether SQLite mode has the list at all is told by the database
    // field.
    TFdSlot sqliteSlot;          // the SQLite object's slot in SQLite mode
    // Holds one fixed name, so it cannot express a choice made at run time. That is why the
    // replacement for "ZVL_STAT" is a separate constant, kZvlStatBezOchranyTable: code that builds
    // a query from this field has to apply that exception itself. Check for null before making a
    // std::string or comparing with strcmp, as neither accepts a null pointer.
    const char* sqliteTable;     // the table its query reads; nullptr: none
    // Qualifies sqliteTable, which means little without it. Choose the connection from this value
    // first and then read the table through it, and make no attempt to do either when it is None.
    TCodeListDatabase database;
    // More than one name makes a compound key, separated by semicolons: "LT;PLO" asks for two
    // values, given in the same order as the names, while "Kod" asks for one. Splitting on the
    // semicolon gives the number of values a search needs. SQLite matches column names without
    // regard to ASCII letter case, but a plain C++ comparison of "Kod" with "KOD" fails, so
    // compare such names without case.
    const char* keyFields;  // "Kod", "LT;PLO"; nullptr: none named
    // The client-side index the SQLite query carries; nullptr: none.
    const char* indexFields;
    // Shows which columns code depends on, so it is the place to look before a column is renamed
    // or dropped, and it has to be extended when a lookup starts reading another one. It is a
    // single string, not an array: split it at the semicolons, and treat null as an empty list
    // before splitting.
    const char* fieldsRead;  // ";"-separated; nullptr: none
    // Descriptive text for people, telling what the codes stand for. Do not use it to identify a
    // list, since nothing here requires it to be unique; the TCodeList value and facadeProperty
    // serve that purpose.
    const char* meaning;
};

// The special-status table read instead of "ZVL_STAT" in SQLite mode while
// special states are kept without nature-protection categories.
inline constexpr const char* kZvlStatBezOchranyTable = "ZVL_STBzOchr";

// Every code list, in the order of TCodeList.
std::span<const TCodeListInfo> CodeListCatalogue();
// Returns a reference, so it has no way to report that a list is unknown; the argument must be a
// real enumerator, and Count, being 79, is one past the last record. With records in enumeration
// order, TB_LT (0) belongs to the first and TB_SLT (1) to the second. When the list comes from
// text, call FindCodeList first and go on only if it returned true.
const TCodeListInfo& CodeListInfo(TCodeList list);
// The code list of a facade property name (letter case ignored); false
// when there is none.
bool FindCodeList(const QString& facadeProperty, TCodeList& list);
// Whether the code list belongs to one management unit.
bool IsUnitCodeList(TCodeList list);

// The container's slots.
const char* TbSlotName(TTbSlot slot);
// The file the container opens for the slot; nullptr for attached-only slots.
const char* TbSlotFile(TTbSlot slot);
// The way back from TbSlotName, with the result in two parts: the return value says whether the
// name is known, and the slot is passed out through the reference. Use the slot only after true,
// because the value 0 is a real slot, Tb_LT, and cannot serve as a sign of failure. The names
// wanted are those of the container, such as "tb_LVS", and some lists have a differently spelt
// facade name, such as "TB_LVS".
bool FindTbSlot(const QString& property, TTbSlot& slot);

// The run-time form of one wrapper row, with the fields in the same order as the macro's
// arguments, so a positional initialiser can take them as they stand. Changing the order on one
// side only would put strings in the wrong fields without an error, as four of the five members
// have the same type.
struct TTbWrapperInfo {
    // Cannot be derived from the slot by adding "Class". It works for Tb_LT and Tb_LTClass, but
    // tb_TeTy1 goes with Tb_TetyClass and tb_Majetky with Tb_MAjetkyClass, so look the name up
    // instead of composing it.
    const char* property;
    // The link from a wrapper to the table it works on, and the only reliable one. Tb_PorKtgClass
    // shows why: it belongs to Tb_PorKtg1 (71), not to the slot Tb_PorKtg (67) that its name
    // suggests. Through this field the file can be found as well, for instance Tb_SLTClass to
    // Tb_SLT to "Cis_SLT.db".
    TTbSlot list;
    // Not unique, so it cannot be used to find a wrapper: "LES_OBL" is shared by Tb_LeOb98Class,
    // Tb_LeOb99Class and Tb_PodobClass, and "IMISE", "ZVL_STATUT" and "DUV_TEZBY" by two wrappers
    // each. The null case is Tb_RustTabClass, and a caller must handle it before treating the name
    // as text.
    const char* elementName;  // nullptr: none set
    // Most rows have "KOD" here, but it must not be assumed: Tb_HSClass uses "CISLO_HS",
    // Tb_PorKtgClass uses "ID" and Tb_MAjetkyClass uses "MAJ_KOD". It is null for Tb_RustTabClass,
    // which sets neither this field nor the next.
    const char* addressField;
    // Equal to addressField in nearly all rows, which makes it tempting to read just one of the
    // two. Tb_DrevCisClass is the exception, with "CKOD" here and something else there, so take
    // each value from its own field. Null for Tb_RustTabClass.
    const char* nameField;
};
// Takes a real wrapper, not Count (45), since the returned reference leaves no room for a "not
// found" answer. A record is always returned whole, but its last three fields may be null, as for
// Tb_RustTabClass, so a valid wrapper does not guarantee an element name or a field name.
const TTbWrapperInfo& TbWrapperInfo(TTbWrapper wrapper);
// The first step when a wrapper is known only by its property name. "Tb_LTClass" gives
// TTbWrapper::Tb_LTClass, TbWrapperInfo then gives the slot Tb_LT, and TbSlotFile gives
// "Cis_LT.db". Pass the wrapper's name, not the slot's: "Tb_LT" is a name for FindTbSlot. On
// false, do not go on to TbWrapperInfo with the output value.
bool FindTbWrapper(const QString& property, TTbWrapper& wrapper);

// Gives the property name on the SQLite object, not the name of a table; the table is in the
// sqliteTable field of the code list's record. For a list, pass the sqliteSlot from its record,
// not its TCodeList value cast to this type. Count names no slot and is not a valid argument.
const char* FdSlotName(TFdSlot slot);
// Expects the SQLite object's own names, such as "fd_LT", so a facade name like "TB_LT" has to go
// through FindCodeList and the record's sqliteSlot instead. It also covers slots with no facade
// list of a matching name, for example FD_Kategorie and FD_DrKtgPhs. The return value has to be
// checked before the slot is used, because 0 stands for fd_LT and not for a miss.
bool FindFdSlot(const QString& property, TFdSlot& slot);
