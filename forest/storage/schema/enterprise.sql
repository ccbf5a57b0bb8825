-- The enterprise database (PostgreSQL): the management plans a state forest
-- enterprise keeps in a database of its own, as the program reads them (it
-- never writes here). Plan tables are named T_..., code lists C_...; every
-- table is keyed by the unit ID LHC_ID, unique across units. The stand key
-- is LHC_ID, ODD, DIL, POR, MAJ_KOD; a stand group adds PSK, a storey ETAZ,
-- a species DR_ZKR and its share PROC_SOUS (one species may appear twice in
-- a storey with different shares; its damage rows name both).
--
-- Each primary key is the table's key in index order and serves the walks
-- of the reader (sub-compartments of a compartment, stands of a
-- sub-compartment, the rows of a stand, a stand group, a storey and a
-- species). Child rows refer to their parents' keys; deleting a unit
-- deletes everything below it.
--
-- PSK and ETAZ hold the marks as the enterprise writes them ("01"); the
-- program normalises them after reading. Columns the program reduces to
-- their digits (HIST_LHC, ORG_UR1..3, KVAL_P, HOSP_ZP, BON_R, KAT_SPEC, the
-- LES_URAD of non-forest land) are texts.
--
-- Names are unquoted (kept in lower case by the server, matched in any
-- case); texts without a length limit; columns other than the keys may be
-- NULL.

CREATE TABLE T_LHC (
    LHC_ID integer NOT NULL PRIMARY KEY,
    LHC_KOD integer NOT NULL,
    LHC_NAZ text,
    LHP_OD text,
    LHP_DO text,
    UNIQUE (LHC_KOD, LHC_ID)
);

CREATE TABLE T_ODD (
    LHC_ID integer NOT NULL REFERENCES T_LHC (LHC_ID) ON DELETE CASCADE,
    ODD integer NOT NULL,
    PRIMARY KEY (LHC_ID, ODD)
);

CREATE TABLE T_DIL (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    PRIMARY KEY (LHC_ID, ODD, DIL),
    FOREIGN KEY (LHC_ID, ODD) REFERENCES T_ODD (LHC_ID, ODD) ON DELETE CASCADE
);

CREATE TABLE T_POR (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PAS_OHR text,
    SDR_POR text,
    HIST_ROZD text,
    POR_TEXT text,
    HIST_LHPOD text,
    HIST_LHC text,
    LES_OBL text,
    OLH text,
    ORG_UR1 text,
    ORG_UR2 text,
    ORG_UR3 text,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD),
    FOREIGN KEY (LHC_ID, ODD, DIL) REFERENCES T_DIL (LHC_ID, ODD, DIL) ON DELETE CASCADE
);

-- Special status of a stand (the program takes the first row).
CREATE TABLE T_ZVS (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    ZVL_STATUT text NOT NULL,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, ZVL_STATUT),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD)
        REFERENCES T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) ON DELETE CASCADE
);

CREATE TABLE T_KATEG (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    KATEGORIE text NOT NULL,
    PORADI integer,
    KAT_SPEC text,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, KATEGORIE),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD)
        REFERENCES T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) ON DELETE CASCADE
);

CREATE TABLE T_PSK (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PSK text NOT NULL,
    PSK_P0 double precision,
    PSK_V double precision,
    PSK_P double precision,
    SLT text,
    TER_TYP text,
    PRIB_VZD integer,
    PSK_TEXT text,
    KVAL_P text,
    HOSP_ZP text,
    LES_URAD integer,
    LT text,
    KU_KOD integer,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD)
        REFERENCES T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) ON DELETE CASCADE
);

CREATE TABLE T_ETAZ (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    ETAZ_PS double precision,
    ETAZ_PP double precision,
    HS text,
    OBMYTI integer,
    OBN_DOBA integer,
    VEK integer,
    ZAKM integer,
    HOSP_TV text,
    M_Z_ZASOBY integer,
    PRO_P double precision,
    PRO_NAL text,
    PRO_POC integer,
    TV_P double precision,
    TV_NAL text,
    TV_POC integer,
    TO_P double precision,
    TO_NAL text,
    TO_DUVOD text,
    TO_ZPUSOB text,
    TVYB_P double precision,
    TVYB_NAL text,
    M_TEZ_PROC double precision,
    ODVOZ_TEZ integer,
    ZAL_DRUH text,
    ZAL_P double precision,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK)
        REFERENCES T_PSK (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK) ON DELETE CASCADE
);

CREATE TABLE T_DREVIN (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    DR_ZKR text NOT NULL,
    PROC_SOUS integer NOT NULL,
    DR_PUVOD text,
    ZAST integer,
    VYSKA integer,
    TLOUSTKA integer,
    GEN_KLAS text,
    VYB_STR text,
    DR_KVAL text,
    DR_TVYB integer,
    BON_R text,
    BON_A integer,
    DR_ZAS_HA integer,
    DR_ZAS_CEL integer,
    IMISE text,
    DR_TV integer,
    DR_TO integer,
    DR_ZAS_TAB integer,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ)
        REFERENCES T_ETAZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ) ON DELETE CASCADE
);

CREATE TABLE T_POSKOZ (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    DR_ZKR text NOT NULL,
    PROC_SOUS integer NOT NULL,
    POSKOZ_D text NOT NULL,
    POSKOZ_R integer,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS)
        REFERENCES T_DREVIN (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS)
        ON DELETE CASCADE
);

CREATE TABLE T_ZAL_DR (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    ZAL_DR text NOT NULL,
    ZAL_DR_P integer,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, ZAL_DR),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ)
        REFERENCES T_ETAZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ) ON DELETE CASCADE
);

CREATE TABLE T_BZL (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    BZL integer NOT NULL,
    KU_KOD integer,
    LES_URAD text,
    BZL_P0 double precision,
    BZL_V double precision,
    BZL_P double precision,
    BZL_VYUZ text,
    BZL_DRUH text,
    KVAL_P text,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, BZL),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD)
        REFERENCES T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) ON DELETE CASCADE
);

CREATE TABLE T_JP (
    LHC_ID integer NOT NULL,
    ODD integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD integer NOT NULL,
    JP integer NOT NULL,
    KU_KOD integer,
    LES_URAD integer,
    JP_P0 double precision,
    JP_V double precision,
    JP_P double precision,
    KVAL_P integer,
    JP_DRUH text,
    JP_VYUZ text,
    PRIMARY KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD, JP),
    FOREIGN KEY (LHC_ID, ODD, DIL, POR, MAJ_KOD)
        REFERENCES T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) ON DELETE CASCADE
);

-- Code lists: forest managers, owners (code and kind), organisational
-- levels (level number PORADI and code) of a unit; cadastral areas.
CREATE TABLE C_054 (
    LHC_ID integer NOT NULL REFERENCES T_LHC (LHC_ID) ON DELETE CASCADE,
    KOD integer NOT NULL,
    JMENO text,
    PRIMARY KEY (LHC_ID, KOD)
);

CREATE TABLE C_MAJ (
    LHC_ID integer NOT NULL REFERENCES T_LHC (LHC_ID) ON DELETE CASCADE,
    MAJ_KOD integer NOT NULL,
    MAJ_DRUH integer NOT NULL,
    MAJ_NAZ text,
    PRIMARY KEY (LHC_ID, MAJ_KOD, MAJ_DRUH)
);

CREATE TABLE C_ORG_UR (
    LHC_ID integer NOT NULL REFERENCES T_LHC (LHC_ID) ON DELETE CASCADE,
    PORADI integer NOT NULL,
    KOD integer NOT NULL,
    POPIS text,
    PRIMARY KEY (LHC_ID, PORADI, KOD)
);

CREATE TABLE C_KU (
    KOD integer NOT NULL PRIMARY KEY,
    POPIS text
);
