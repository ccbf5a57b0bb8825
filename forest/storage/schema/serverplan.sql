-- The server plan database (PostgreSQL): the forest management plans of many
-- units in one set of tables. Every row carries the unit code LHC_KOD and the
-- unit ID LHC_KOD_ID, which tells apart units with the same code (several
-- versions of one unit). A child row repeats every key column of its parent;
-- there are no surrogate keys. The stand key is LHC_KOD, LHC_KOD_ID, ODD,
-- ODD_ID, DIL, POR; ODD_ID tells apart several records of one compartment
-- number within a unit. Compartments and sub-compartments have no table of
-- their own: they exist through the stands that name them.
--
-- Each primary key is the table's key in index order, so the key's index
-- serves every walk of the readers (all rows of a unit, of a compartment,
-- of a stand, of a stand group, of a storey, of a species).
--
-- Links: each child table refers to its parent's key. A parent's key may
-- change (a unit renumbered, a compartment given another ODD_ID): the
-- children follow (ON UPDATE CASCADE). Deleting a parent deletes what lies
-- below it (ON DELETE CASCADE), so no child row is ever left without its
-- parent. The checks are DEFERRABLE: a transaction that changes children
-- before their parents may run SET CONSTRAINTS ALL DEFERRED and have them
-- checked at its commit.
--
-- Names are unquoted, so the server keeps them in lower case and matches
-- them in any case. Types: integers and reals as the program reads them,
-- texts without a length limit. Columns other than the keys may be NULL.

CREATE TABLE LHC (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    LHC_NAZ text,
    LHP_OD text,
    LHP_DO text,
    ETAT_TO integer,
    ETAT_TC integer,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID)
);

CREATE TABLE MAJETEK (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    MAJ_KOD text NOT NULL,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, MAJ_KOD),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID) REFERENCES LHC (LHC_KOD, LHC_KOD_ID)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE POROST (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    MAJ_KOD text,
    LES_OBL text,
    PAS_OHR text,
    OLH text,
    OR_UR1_KOD integer,
    OR_UR2_KOD integer,
    OR_UR3_KOD integer,
    HIST_ROZD text,
    POR_TEXT text,
    HIST_LHC integer,
    HIST_LHPOD text,
    KATEG_ST text,
    DRUH_UZIV_ST integer,
    TER_SK_POR_ST text,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID) REFERENCES LHC (LHC_KOD, LHC_KOD_ID)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE PREKRYV (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    KATEGORIE text NOT NULL,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, KATEGORIE),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        REFERENCES POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE POROST_SKUP (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    KVAL_P integer,
    LES_URAD integer,
    SLT text,
    TER_TYP text,
    PSK_P0 double precision,
    PSK_V double precision,
    PSK_P double precision,
    LT text,
    PRIB_VZD integer,
    PSK_TEXT text,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        REFERENCES POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

-- Rows kept per stand group, one for each cadastral area (KU_KOD) the group
-- lies in; the program copies, renumbers and deletes them with their group
-- and reads none of their columns.
CREATE TABLE PS_V_KU (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    KU_KOD integer NOT NULL,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, KU_KOD),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK)
        REFERENCES POROST_SKUP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE ETAZ (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    HOSP_TV text,
    ETAZ_PS double precision,
    ETAZ_PP double precision,
    VEK integer,
    ZAKM integer,
    HS text,
    OBMYTI integer,
    OBN_DOBA integer,
    PRO_P double precision,
    PRO_NAL text,
    PRO_POC integer,
    TV_P double precision,
    TV_NAL text,
    TV_POC integer,
    TO_P double precision,
    TO_DUVOD text,
    TO_NAL text,
    TVYB_P double precision,
    TVYB_NAL text,
    ZP_TEZ_ST integer,
    TER_TYP_ST integer,
    NALEH_ST integer,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK)
        REFERENCES POROST_SKUP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE DREVINA (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    DR_ZKR text NOT NULL,
    DR_PUVOD text,
    IMISE text,
    GEN_KLAS text,
    VYB_STR text,
    ZAST integer,
    VYSKA integer,
    TLOUSTKA integer,
    BON_R integer,
    BON_A integer,
    DR_ZAS_HA integer,
    DR_ZAS_CEL integer,
    DR_KVAL text,
    DR_TV integer,
    DR_TO integer,
    OBJ_SOUSI integer,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ)
        REFERENCES ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE SKODY (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    DR_ZKR text NOT NULL,
    POSKOZ_D text NOT NULL,
    POSKOZ_R integer,
    POSKOZ_ST integer,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR, POSKOZ_D),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR)
        REFERENCES DREVINA (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE DREV_ZALES (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    PSK text NOT NULL,
    ETAZ text NOT NULL,
    ZAL_DR text NOT NULL,
    ZAL_DRUH text,
    ZAL_DR_P integer,
    ZAL_P double precision,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, ZAL_DR),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ)
        REFERENCES ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE BEZLESI (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    BZL integer NOT NULL,
    BZL_ID integer NOT NULL,
    KVAL_P integer,
    KU_KOD integer,
    BZL_P0 double precision,
    BZL_V double precision,
    BZL_P double precision,
    BZL_DRUH text,
    BZL_VYUZ text,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, BZL, BZL_ID),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        REFERENCES POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

CREATE TABLE JINE_POZ (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    JP integer NOT NULL,
    JP_ID integer NOT NULL,
    MAJ_KOD text NOT NULL,
    KU_KOD integer,
    KVAL_P integer,
    DRUH_POZ text,
    LES_URAD integer,
    JP_P0 double precision,
    JP_V double precision,
    JP_P double precision,
    JP_DRUH text,
    JP_VYUZ text,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        REFERENCES POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);

-- Parcel areas of other land: one row per cadastral parcel (group, number,
-- sub-number, part) of an other-land record.
CREATE TABLE PARC_PL_JP (
    LHC_KOD integer NOT NULL,
    LHC_KOD_ID integer NOT NULL,
    ODD integer NOT NULL,
    ODD_ID integer NOT NULL,
    DIL text NOT NULL,
    POR text NOT NULL,
    JP integer NOT NULL,
    JP_ID integer NOT NULL,
    MAJ_KOD text NOT NULL,
    PAR_SKU_KN integer NOT NULL,
    PAR_CIS integer NOT NULL,
    PAR_POD integer NOT NULL,
    PAR_DIL integer NOT NULL,
    PRIMARY KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD,
                 PAR_SKU_KN, PAR_CIS, PAR_POD, PAR_DIL),
    FOREIGN KEY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD)
        REFERENCES JINE_POZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD)
        ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE
);
