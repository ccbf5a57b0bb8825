/*
 * Holds the stored state of the record classes as plain data, without behaviour of its own. The
 * structs group numbers and switches, which start at zero or false, while the enums only number
 * the cells in which a record keeps its texts. records.cpp hands a pointer to the block member to
 * MakeColumnTable, so a column read or write ends in these fields; record methods also use the
 * fields and cells directly. A direct write skips what the column's write routine would do, such
 * as renaming the record, and a constructor may replace a default given here.
 */
#pragma once
// The number blocks and text cells of the stored columns of every record
// class, in declaration order. A record class holds its block as a member;
// its column table (records.cpp) refers to the members by offset and to the
// texts by cell number. Text cell numbers are unique along each class line:
// the areal base uses 0-15, the classes below it 16 and on, the kinds of
// non-stand land 24 and on (after the 16-17 of their base).
#include <QtGlobal>

struct TLHCCols {
    // TOddeleni reads this field straight from the unit that owns it (OwnerLHC_KOD) and the name
    // from text cell 16 (OwnerLHC_NAZ). Without such an owner it answers 0 and an empty text.
    qint32 FLHC_KOD = 0;
    qint32 FLHC_KOD_ID = 0;
    qint32 FETAT_TO = 0;
    qint32 FETAT_TV = 0;
    qint32 FETAT = 0;
    qint32 FETAT_TVYB = 0;
    qint32 FTEZ_PROC = 0;
    qint32 FNOR_PAS = 0;
    qint32 FLHC_PN_PRO = 0;
    qint32 FLHC_IND = 0;
    qint32 FLHC_IND_TV = 0;
    qint32 FLHC_IND_TO = 0;
    qint32 FLHC_MAX = 0;
    double FMVYCH_DO40 = 0;
    double FVYCH_DO40 = 0;
    qint32 FLHP_NEZDAR = 0;
    bool FVerzeProPark = false;
    bool FVerzeProMorvel = false;
    bool FVerzeProVRMDolvin = false;
    bool FVerzeProTalvo = false;
    bool FVerzeProArdvel = false;
    bool FExportProQVT = false;
    qint32 fLHC_PIL = 0;
    double fLHC_PIL_HA = 0;
    double fLHC_PIL_CHYB = 0;
    qint32 fPRIR_CEL = 0;
    double fPRIR_HA = 0;
    double fPRIR_CHYB = 0;
    qint32 fLHC_INV_ZAS_CEL = 0;
    double fLHC_INV_ZAS_HA = 0;
    double fLHC_INV_ZAS_CHYB = 0;
    double fPLOCHA_PIL = 0;
};
// Text cells of TLHC.
enum TLHCText : quint16 {
    TLHC_FLHC_NAZ = 16,
    TLHC_FLHP_OD = 17,
    TLHC_FLHP_DO = 18,
    TLHC_FPUVOD_DAT = 19,
    TLHC_FKVORN_KOD = 20,
    TLHC_FLHP_TAX = 21,
    TLHC_FLHP_Z_OD = 22,
    TLHC_FLHP_Z_DO = 23,
    TLHC_FLHP_Z_TAX = 24,
    TLHC_FLHP_LIC = 25,
    TLHC_FLHP_Z_LIC = 26,
    TLHC_FKU_DATUM = 27,
    TLHC_FLHO = 28
};

struct TOddeleniCols {
    bool FchybaVTransformaci = false;
    bool FUlozeno = false;
    // Number key of the record. WriteODD stores it and then renames the record, so inside a set
    // the value 12 gives the name "ODD 12"; setting the field directly leaves the old name
    // standing.
    qint32 FODD = 0;
};

// Empty because the one stored column is a text. The struct is still needed: DX_TABLE in
// records.cpp takes the address of the block member for this class as for the others.
struct TDilecCols { };
// Text cells of TDilec.
enum TDilecText : quint16 { TDilec_FDIL = 16 };

struct TPorostCols {
    qint32 FKAT_SPEC = 0;
    qint32 FMAJ_DRUH = 0;
    qint32 FHIST_LHC = 0;
    qint32 FDRUH_UZIV_ST = 0;
    qint32 FCISLO_ZONY = 0;
    qint32 FBezPrir = 0;
};
// Text cells of TPorost.
enum TPorostText : quint16 {
    // Key text from which the record's name is made. WritePOR leaves both text and name untouched
    // when it is handed a blank mark.
    TPorost_FPOR = 16,
    TPorost_FPAS_OHR = 17,
    TPorost_FLES_OBL = 18,
    TPorost_FLES_PODOBL = 19,
    TPorost_FMAJ_KOD = 20,
    TPorost_FSDR_POR = 21,
    TPorost_FDRUH_POZ = 22,
    TPorost_FOLH_98 = 23,
    TPorost_FPOR_TEXT = 24,
    TPorost_FHIST_ROZD = 25,
    TPorost_FHIST_LHPOD = 26,
    TPorost_FKATEG_ST = 27,
    TPorost_FTER_SK_POR_St = 28,
    TPorost_FZONACE = 29,
    // The value "A" settles TDrevina::ZpZadZasT for the species of this stand before their colour
    // marks or stored digits are looked at.
    TPorost_FVyb_Les = 30,
    TPorost_FHOS = 31
};

struct TMajitelCols {
    qint32 FMAJ_DRUH = 0;
    qint32 FTEZB_MAX = 0;
    qint32 FAdrPSC = 0;
    qint32 FKOD = 0;
    qint32 FDOPLKOD = 0;
};
// Text cells of TMajitel.
enum TMajitelText : quint16 {
    TMajitel_FMAJ_KOD = 16,
    TMajitel_FLV = 17,
    TMajitel_FRodneCis = 18,
    TMajitel_FJmePrijm = 19,
    TMajitel_FICO = 20,
    TMajitel_FObchodJm = 21,
    TMajitel_FZastupce = 22,
    TMajitel_FAdrObec = 23,
    TMajitel_FAdrUlice = 24,
    TMajitel_FAdrCDomu = 25,
    TMajitel_FObec = 26,
    TMajitel_FOstatni = 27,
    TMajitel_FCISJEDN = 28,
    TMajitel_FDATVYDANI = 29,
    TMajitel_FUZIVATEL = 30,
    TMajitel_FZADATEL = 31,
    TMajitel_FCISORG = 32,
    TMajitel_FODB_SPR = 33,
    TMajitel_FNAJDATE = 34,
    TMajitel_FNAJPLAT = 35,
    TMajitel_FCJ_ROZHOD = 36,
    TMajitel_FNAHRADA = 37,
    TMajitel_FPOZN = 38,
    TMajitel_FUZIV = 39,
    TMajitel_FDOHODA = 40
};

struct TLesniPrvekCols {
    qint32 FKontrolaP0110 = 0;
    // False here, but the TLesniPrvek constructor sets it to true at once, so a record made in
    // memory starts out with true.
    bool FJeNactenCely = false;
};

struct TLesniSlozenyPrvekCols { };

struct TLesniPlosnyPrvekCols {
    double FStaraPlocha = 0;
    double FPlocha0 = 0;
    double FVymera = 0;
    // Starts at 1.0 rather than 0 in TPorostniSkupina and TOstatni, whose constructors overwrite
    // this default.
    double FPlocha = 0;
    double FPlochaDleP0110 = 0;
    double FVymeraDleP0110 = 0;
    qint32 FKVAL_P = 0;
    qint32 FPOT_VLAST = 0;
    qint32 FLES_URAD = 0;
    qint32 FKU_KOD1 = 0;
    bool FPouzivatPlochuJakoVymeru = false;
    qint32 FCIL_HS = 0;
    qint32 FPO_KOD = 0;
    qint32 FCHKO_KOD = 0;
    qint32 FCHKO_Z_KOD = 0;
    qint32 FNP_KOD = 0;
    qint32 FNP_Z_KOD1 = 0;
    qint32 FPP_KOD = 0;
    qint32 FPR_KOD = 0;
    qint32 FSCHU_KOD = 0;
    qint32 FLVS = 0;
    qint32 FMAJ_DRUHtransf = 0;
};
// Text cells of TLesniPlosnyPrvek.
enum TLesniPlosnyPrvekText : quint16 {
    TLesniPlosnyPrvek_FSKUPPARC = 0,
    TLesniPlosnyPrvek_FZona = 1,
    TLesniPlosnyPrvek_FNP_ZONA_2020 = 2,
    TLesniPlosnyPrvek_FPLT = 3,
    TLesniPlosnyPrvek_FLT = 4,
    TLesniPlosnyPrvek_FSLT = 5,
    TLesniPlosnyPrvek_FNP_Z_KOD_2020 = 6,
    TLesniPlosnyPrvek_FMAJ_KODtransf = 7,
    TLesniPlosnyPrvek_FMNG_REZIM = 8
};

struct TLesniPlosnyNeporostniPrvekCols { };
// Text cells of TLesniPlosnyNeporostniPrvek.
enum TLesniPlosnyNeporostniPrvekText : quint16 {
    TLesniPlosnyNeporostniPrvek_FVYUZITI = 16,
    TLesniPlosnyNeporostniPrvek_FINV_CIS = 17
};

struct TPorostniSkupinaCols {
    qint32 FPRIB_VZD = 0;
    qint32 FUzivatel = 0;
    qint32 FHOSP_ZP = 0;
    qint32 FSRAFA = 0;
    qint32 FZPUSOB_P0135 = 0;
    double FTO_P_P0135 = 0;
    double FTV_P_P0135 = 0;
    double FPRO_P_P0135 = 0;
    double FTV_PRO_P_P0135 = 0;
    double FPomRek_DomVyst_P0135 = 0;
    double FProc_P0135 = 0;
    double FProcTO_P0135 = 0;
    qint32 FPocetCasti = 0;
    qint32 FPocetCastiTezby = 0;
};
// Text cells of TPorostniSkupina.
enum TPorostniSkupinaText : quint16 {
    // Key text in the form NormalizePSKMark gives it. WritePSK refuses a designation that another
    // group of the same set already has.
    TPorostniSkupina_FPSK = 16,
    TPorostniSkupina_FHOSP_TVAR = 17,
    TPorostniSkupina_FTER_TYP = 18,
    TPorostniSkupina_FTerenni_skupina = 19,
    TPorostniSkupina_FDAN = 20,
    // Free note that TPorostMN::VzorovaPSK searches for a list of group designations, opened by
    // "take::" or "také::" and closed by a semicolon.
    TPorostniSkupina_FPSK_TEXT = 21,
    TPorostniSkupina_FPSK_Nactene = 22,
    TPorostniSkupina_FStareOzn = 23,
    TPorostniSkupina_FFace = 24,
    TPorostniSkupina_FBotanLok = 25,
    TPorostniSkupina_FZoolLok = 26,
    TPorostniSkupina_FStupPrir = 27,
    TPorostniSkupina_FTypManag = 28,
    TPorostniSkupina_FTxtNepis = 29,
    TPorostniSkupina_FSTR_VRS = 30,
    TPorostniSkupina_FKodLokDruh = 31,
    TPorostniSkupina_fDIL_PLO = 32,
    TPorostniSkupina_fST_PR = 33,
    TPorostniSkupina_fSP_MNG = 34,
    TPorostniSkupina_fNPN_Z_CIS = 35
};

struct TBezlesiCols {
    // Number key used in the designations: 101 in the stand "12Aa" gives the short form "12Aa101".
    // FJP and FOST serve their classes in the same way.
    qint32 FBZL = 0;
};
// Text cells of TBezlesi.
enum TBezlesiText : quint16 { TBezlesi_FBZL_VYUZ = 24 };

struct TJinyPozemekCols {
    qint32 FJP = 0;
};
// Text cells of TJinyPozemek.
enum TJinyPozemekText : quint16 {
    TJinyPozemek_FJP_PUPFL = 24,
    TJinyPozemek_FDRUH_POZ = 25,
    TJinyPozemek_FJP_VYUZ = 26
};

struct TOstatniCols {
    qint32 FOST = 0;
};
// Text cells of TOstatni.
enum TOstatniText : quint16 { TOstatni_FDRUH_POZ = 24, TOstatni_FOST_VYUZ = 25 };

struct TCastParcelyCols {
    double FCP_P0 = 0;
};
// Text cells of TCastParcely.
enum TCastParcelyText : quint16 {
    TCastParcely_FPAR_SKU_KN = 16,
    TCastParcely_FPAR_CIS = 17,
    TCastParcely_FPAR_POD = 18,
    TCastParcely_FPAR_DIL = 19,
    TCastParcely_FCP_CAST = 20,
    TCastParcely_FDRUH_POZ = 21
};

// The TEtaz constructor changes two of these defaults: FPODIL_ET starts at 100 and FM_TEZ_PROC at
// -1. It also puts "-" into text cell 13.
struct TEtazCols {
    double FETAZ_PP = 0;
    double FETAZ_PS = 0;
    bool FETAZ_PSMenit = false;
    qint32 FPODIL_ET = 0;
    qint32 FUJMA_OP = 0;
    qint32 FOBMYTI = 0;
    qint32 FOBN_DOBA = 0;
    qint32 FPOC_OBNOVY = 0;
    qint32 FVEK = 0;
    qint32 FZAKM = 0;
    qint32 FKVAL_HS = 0;
    qint32 FM_Z_ZASOBY = 0;
    qint32 FM_TEZ_PROC = 0;
    qint32 FRok_zjisteni_zasoby = 0;
    qint32 FMZD = 0;
    double FPRO_P = 0;
    bool FPRO_PMenit = false;
    qint32 FPRO_POC = 0;
    double FTV_P = 0;
    bool FTV_PMenit = false;
    qint32 FTV_POC = 0;
    double FTO_P = 0;
    bool FTO_PMenit = false;
    double FTBH_P = 0;
    qint32 FProcentoTBH = 0;
    double FTVYB_P = 0;
    qint32 FZP_TEZ_ST = 0;
    qint32 FTER_TYP_ST = 0;
    qint32 FNALEH_ST = 0;
    // TEtaz::upravProcentoZalesneni compares this area, rounded to thousandths, with the sum of
    // FZAL_P over the afforestation rows and rounds the shares up to 100 only when the two agree.
    double FZAL_P_TAX = 0;
    bool fbylZapocitan = false;
    bool FPlochaZalesneniMenit = false;
    double FPodil_TO_P = 0;
    qint32 FOMEZ_TEZ = 0;
    qint32 FcisRadku_DrKtgPhs = 0;
};
// Text cells of TEtaz.
enum TEtazText : quint16 {
    // Key text read by position: the first two characters hold the storey number and the third an
    // index letter or a blank, so "12a" is number 12 with index a.
    TEtaz_FETAZ = 0,
    TEtaz_FETAZ_nactene = 1,
    TEtaz_FHS = 2,
    TEtaz_FODVOZ_TEZ = 3,
    TEtaz_FHOSP_TV = 4,
    TEtaz_FEtVedle = 5,
    TEtaz_FEKOL_HOD = 6,
    TEtaz_FPRO_NAL = 7,
    TEtaz_FTV_NAL = 8,
    TEtaz_FTO_NAL = 9,
    TEtaz_FTO_DUVOD = 10,
    TEtaz_FTO_ZPUSOB = 11,
    TEtaz_FTVYB_NAL = 12,
    TEtaz_FZAL_DRUH = 13,
    TEtaz_FChybaHSDlePhs = 14
};

struct TDrevinaCols {
    qint32 FZAST = 0;
    qint32 FTLOUSTKA = 0;
    qint32 FVYSKA = 0;
    qint32 FBON_A = 0;
    // This field, the next two, FDR_TV2 and FDR_TO2 are the five volumes WriteDR_ZKR converts when
    // a species code is first given and volumes are presented under bark.
    qint32 FZAS_TAB_HA2 = 0;
    qint32 FDR_ZAS_HA2 = 0;
    qint32 FDR_ZAS_CEL2 = 0;
    qint32 FPOCET_KMENU = 0;
    double FVYCETNI_ZAKLADNA = 0;
    qint32 FPROC_SOUS = 0;
    qint32 FBON_R = 0;
    double FVi = 0;
    qint32 FMETODA_ZJISTENI_PRIRUSTU = 0;
    qint32 FDR_CBP = 0;
    double FPLOCHA_DREVINY = 0;
    qint32 FPOC_JEHL = 0;
    qint32 FDR_TV2 = 0;
    qint32 FN_ProcentoTV = 0;
    qint32 FN_ObjemHaTV2 = 0;
    qint32 FDR_TO2 = 0;
    qint32 FDR_TVYB = 0;
    qint32 FTVyb = 0;
    qint32 FTL8_16 = 0;
    qint32 FTL16_24 = 0;
    qint32 FTL24_36 = 0;
    qint32 FTL36_52 = 0;
    qint32 FTL52_72 = 0;
    qint32 FTL72_plus = 0;
    qint32 FGEN_PUVOD = 0;
    qint32 FRS_KLON = 0;
    qint32 FHK = 0;
    qint32 FVolny = 0;
    bool FJedinaProTO_P = false;
    bool FJedinaProTV_P = false;
    qint32 FId_TV = 0;
    qint32 FId_TO = 0;
    double fZAKM_DRV = 0;
    qint32 iZAKM_DRV = 0;
    qint32 FSpocteneN_ProcentoTVVyhled = 0;
};
// Text cells of TDrevina.
enum TDrevinaText : quint16 {
    TDrevina_FDR_ZKR = 0,
    TDrevina_FGEN_KLAS = 1,
    TDrevina_FVYB_STR = 2,
    TDrevina_FDR_PUVOD = 3,
    TDrevina_FIMISE = 4,
    TDrevina_FDR_KVAL = 5,
    // Digits that TDrevina::ZpZadZasT turns into its enumeration value; 0 to 5 are accepted and
    // other numbers read as dleNevim.
    TDrevina_FZPZADZAS = 6,
    TDrevina_FDR_STAV_ZPRAC = 7,
    // Holds the enumeration value plus one, unlike cell 6. "2" reads as TVDleHA, "3" as TVDleCEL
    // and other content as TVDleProc.
    TDrevina_FZpZadTV = 8,
    TDrevina_FTV_STAV_ZPRAC = 9,
    TDrevina_FZpZadTO = 10,
    TDrevina_FTO_STAV_ZPRAC = 11,
    TDrevina_FZDR_REP = 12,
    TDrevina_FGEN_PUVOD_OBLAST = 13
};

struct TPoskozeniCols {
    qint32 FPOSKOZ_D = 0;
    qint32 FPOSKOZ_R = 0;
    qint32 FPOSKOZ_ST = 0;
};

struct TZalesneniCols {
    double FZAL_P = 0;
    // Share of the row in percent. TEtaz::upravProcentoZalesneni may correct the largest one so
    // that the shares of a storey add up to 100.
    qint32 FZAL_DR_P = 0;
    qint32 FZpZadZal = 0;
};
// Text cells of TZalesneni.
enum TZalesneniText : quint16 { TZalesneni_FZAL_DR = 0 };

struct TKategorie1Cols { };
// Text cells of TKategorie1.
enum TKategorie1Text : quint16 { TKategorie1_FKATEGORIE = 0, TKategorie1_FKAT_SPEC = 1 };

struct TZvlStCols {
    bool FZ_porostu = false;
};
// Text cells of TZvlSt.
enum TZvlStText : quint16 { TZvlSt_FZVL_STATUT = 0 };

struct TOrg_UrovenCols {
    qint32 FORG_UROVEN = 0;
};
