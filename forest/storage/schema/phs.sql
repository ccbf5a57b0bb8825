-- The per-unit settings database "PHS.s3db" in the PHS folder beside the
-- unit's data directory: the unit's management sets, organisational levels,
-- forest managers, owners, the rule tables of the management-set program,
-- the per-stand category, special-status and nature-protection tables and
-- the unit's decree rows. When the PHS folder has no "KategPor.s3db", the
-- stand categories (table KategPor) are read from here as well.
--
-- Types marked "inferred" are not fixed by what reads and writes the
-- column; they were chosen from the value the column holds.

CREATE TABLE orgur1 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT);
CREATE TABLE orgur2 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT);
CREATE TABLE orgur3 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT);

-- Owners, read in MAJ_KOD order; one row per owner code.
CREATE TABLE MAJETKY (
    MAJ_KOD INTEGER NOT NULL PRIMARY KEY,
    MAJ_NAZ TEXT,
    MAJ_DRUH INTEGER,         -- inferred: the ownership kind of DRUH_VLA
    OLH TEXT
);

-- Forest managers. Kod is the row number the writer gives; the manager's
-- own code goes to ICO_RC.
CREATE TABLE OLH (
    Kod TEXT NOT NULL PRIMARY KEY,
    POPIS TEXT,
    ICO_RC TEXT,              -- inferred
    OKR_URAD TEXT,            -- inferred
    CIS_LIC TEXT,
    OLH TEXT,                 -- inferred
    OLH_LIC TEXT,
    OLH_PRAV_TIT TEXT,        -- inferred
    OLH_ID TEXT               -- inferred
);

-- Management sets.
CREATE TABLE TAB_HS (
    CISLO_HS TEXT NOT NULL PRIMARY KEY,
    NAZEV_HS TEXT,
    OBMYTI INTEGER,
    OBN_DOBA INTEGER,
    POD_MEL_DR INTEGER,
    ODVOZ_TEZ TEXT,
    SEST_DTO TEXT
);

-- The management-set matrix: row number and the set in each of the 36
-- forest-type columns.
CREATE TABLE HospSoubPHS (
    CisRad1 INTEGER,
    SlHospSoub0 TEXT,
    SlHospSoub1 TEXT,
    SlHospSoub2 TEXT,
    SlHospSoub3 TEXT,
    SlHospSoub4 TEXT,
    SlHospSoub5 TEXT,
    SlHospSoub6 TEXT,
    SlHospSoub7 TEXT,
    SlHospSoub8 TEXT,
    SlHospSoub9 TEXT,
    SlHospSoub10 TEXT,
    SlHospSoub11 TEXT,
    SlHospSoub12 TEXT,
    SlHospSoub13 TEXT,
    SlHospSoub14 TEXT,
    SlHospSoub15 TEXT,
    SlHospSoub16 TEXT,
    SlHospSoub17 TEXT,
    SlHospSoub18 TEXT,
    SlHospSoub19 TEXT,
    SlHospSoub20 TEXT,
    SlHospSoub21 TEXT,
    SlHospSoub22 TEXT,
    SlHospSoub23 TEXT,
    SlHospSoub24 TEXT,
    SlHospSoub25 TEXT,
    SlHospSoub26 TEXT,
    SlHospSoub27 TEXT,
    SlHospSoub28 TEXT,
    SlHospSoub29 TEXT,
    SlHospSoub30 TEXT,
    SlHospSoub31 TEXT,
    SlHospSoub32 TEXT,
    SlHospSoub33 TEXT,
    SlHospSoub34 TEXT,
    SlHospSoub35 TEXT
);

-- The forest types that select the columns of the matrix.
CREATE TABLE LesTypPhs (
    SlLesTyp0 TEXT,
    SlLesTyp1 TEXT,
    SlLesTyp2 TEXT,
    SlLesTyp3 TEXT,
    SlLesTyp4 TEXT,
    SlLesTyp5 TEXT,
    SlLesTyp6 TEXT,
    SlLesTyp7 TEXT,
    SlLesTyp8 TEXT,
    SlLesTyp9 TEXT,
    SlLesTyp10 TEXT,
    SlLesTyp11 TEXT,
    SlLesTyp12 TEXT,
    SlLesTyp13 TEXT,
    SlLesTyp14 TEXT,
    SlLesTyp15 TEXT,
    SlLesTyp16 TEXT,
    SlLesTyp17 TEXT,
    SlLesTyp18 TEXT,
    SlLesTyp19 TEXT,
    SlLesTyp20 TEXT,
    SlLesTyp21 TEXT,
    SlLesTyp22 TEXT,
    SlLesTyp23 TEXT,
    SlLesTyp24 TEXT,
    SlLesTyp25 TEXT,
    SlLesTyp26 TEXT,
    SlLesTyp27 TEXT,
    SlLesTyp28 TEXT,
    SlLesTyp29 TEXT,
    SlLesTyp30 TEXT,
    SlLesTyp31 TEXT,
    SlLesTyp32 TEXT,
    SlLesTyp33 TEXT,
    SlLesTyp34 TEXT,
    SlLesTyp35 TEXT
);

-- Rows that choose a matrix row by category, special status, nature
-- protection and species.
CREATE TABLE DrKtgPhs (
    CisRadku INTEGER,
    Ktg_ZvlSt TEXT,
    KtgPhs TEXT,
    ZvlStPHS TEXT,
    EVLphs TEXT,
    POphs TEXT,
    CHKOphs TEXT,
    CHKO_Zphs TEXT,
    NPphs TEXT,
    NP_Zphs TEXT,
    NPPphs TEXT,
    NPRphs TEXT,
    PPphs TEXT,
    PRphs TEXT,
    SCHUphs TEXT,
    ZkrDrev TEXT,
    DrevPodpur TEXT,
    SpecPodminka TEXT,
    Priorita INTEGER,
    MinProcento INTEGER
);

-- Special conditions of management sets.
CREATE TABLE SpecPodHsPHS (
    UrciHS TEXT,
    PodminHS TEXT,
    ZastoupHS INTEGER,
    MinZastoupHS TEXT
);

-- Thinning percentages by species and five-year age class (6-10 ... 96-100).
CREATE TABLE Probir (
    DREVINA TEXT,
    PODMINKA TEXT,
    ProcTV1 INTEGER,
    ProcTV2 INTEGER,
    ProcTV3 INTEGER,
    ProcTV4 INTEGER,
    ProcTV5 INTEGER,
    ProcTV6 INTEGER,
    ProcTV7 INTEGER,
    ProcTV8 INTEGER,
    ProcTV9 INTEGER,
    ProcTV10 INTEGER,
    ProcTV11 INTEGER,
    ProcTV12 INTEGER,
    ProcTV13 INTEGER,
    ProcTV14 INTEGER,
    ProcTV15 INTEGER,
    ProcTV16 INTEGER,
    ProcTV17 INTEGER,
    ProcTV18 INTEGER,
    ProcTV19 INTEGER
);

-- Per-stand forest categories and special states, in stand order.
CREATE TABLE PorKtg (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    KTG TEXT,
    TEXT TEXT
);
CREATE INDEX PorKtg_order ON PorKtg (ODDELENI, DILEC, POROST, ID);

CREATE TABLE PorZvl (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    ZVL_KOD TEXT,
    TEXT TEXT
);
CREATE INDEX PorZvl_order ON PorZvl (ODDELENI, DILEC, POROST, ID);

-- Special states of stands as the wipe of the settings names them; no
-- reader of this table set looks into it (columns inferred).
CREATE TABLE ZvlStPor (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    ZVL_STATUT TEXT,
    TEXT TEXT
);

-- Nature protection per stand and area element (PSKBzlJp: the stand group,
-- non-forest land or other land; empty for the whole stand). NAZEV holds
-- the code's text from the kind's national code list, NP_Z_KOD_2020 the
-- national-park zone since 2020 (letter A to D); units made before these
-- columns lack them, and writers leave out what a table lacks.
CREATE TABLE PorPO (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    PO_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorPO_order ON PorPO (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorPP (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    PP_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorPP_order ON PorPP (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorPR (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    PR_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorPR_order ON PorPR (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorNPR (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    NPR_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorNPR_order ON PorNPR (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorNPP (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    NPP_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorNPP_order ON PorNPP (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorEVL (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    EVL_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorEVL_order ON PorEVL (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorNP (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    NP_KOD TEXT,
    NP_Z_KOD TEXT,
    NP_Z_KOD_2020 TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorNP_order ON PorNP (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorSCHU (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    SCHU_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorSCHU_order ON PorSCHU (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

CREATE TABLE PorCHKO (
    ID INTEGER NOT NULL,
    ODDELENI INTEGER,
    DILEC TEXT,
    POROST TEXT,
    PSKBzlJp TEXT,
    CHKO_KOD TEXT,
    CHKO_Z_KOD TEXT,
    NAZEV TEXT,
    TEXT TEXT
);
CREATE INDEX PorCHKO_order ON PorCHKO (ODDELENI, DILEC, POROST, PSKBzlJp, ID);

-- The unit's decree rows of soil-improving and stabilising species (at most
-- 116 are used): target management set, forest types, main species,
-- share and admissible species as comma lists. The code-list view of the
-- table shows the admissible species one per column, Mel_DR1 to Mel_DR10.
CREATE TABLE MelDrVyhl (
    oHS INTEGER,
    LT TEXT,
    hDR TEXT,
    p INTEGER,
    DR TEXT,
    Mel_DR1 TEXT,
    Mel_DR2 TEXT,
    Mel_DR3 TEXT,
    Mel_DR4 TEXT,
    Mel_DR5 TEXT,
    Mel_DR6 TEXT,
    Mel_DR7 TEXT,
    Mel_DR8 TEXT,
    Mel_DR9 TEXT,
    Mel_DR10 TEXT
);

-- The kinds and types of the documents kept for stand groups (decisions
-- "R", permissions "P", other documents "O"): the list the decisions' and
-- documents' tabs offer when a document is added, and the names of the
-- types their grids show.
CREATE TABLE TypRozh (
    Typ_Dokum TEXT NOT NULL,
    Kod TEXT NOT NULL,
    Popis TEXT,
    PRIMARY KEY (Typ_Dokum, Kod)
);

-- Stand categories when the PHS folder has no KategPor.s3db (same table
-- as in that database).
CREATE TABLE KategPor (
    ID INTEGER NOT NULL,
    ODD INTEGER,
    DIL TEXT,
    POR TEXT,
    Kategorie TEXT,
    Poznamka TEXT,
    Org_Uroven2 TEXT
);
CREATE INDEX KategPor_order ON KategPor (ODD, DIL, POR, ID);
