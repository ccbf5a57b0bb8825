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
    Org_Uroven2 TEXT          -- inferred: organisational-level codes are texts
);
CREATE INDEX kategpor_order ON kategpor (ODD, DIL, POR, ID);
