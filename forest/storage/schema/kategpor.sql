-- The stand-category database "KategPor.s3db" in the PHS folder beside the
-- unit's data directory: categories, remarks and organisational level 2 of
-- stands, read in the order ODD, DIL, POR, ID. A row of compartment 0
-- holds what applies to the whole unit.
CREATE TABLE kategpor (
    ID INTEGER NOT NULL,
    ODD INTEGER,
    DIL TEXT,
    POR TEXT,
    Kategorie TEXT,
    Poznamka TEXT,
    Org_Uroven2 TEXT,         -- inferred: organisational-level codes are texts
    -- Nature protection of the row's place: the protected area's code, its
    -- kind as a word (empty: the kind is Org_Uroven2), its zone, and the
    -- areal element of the stand it is keyed to (empty: the whole stand).
    -- A table without these columns assigns no protection.
    PskBzlJp TEXT,
    SpecOchr TEXT,
    ochrPrir TEXT,
    ZONA TEXT
);
CREATE INDEX kategpor_order ON kategpor (ODD, DIL, POR, ID);
