-- Checks the keys and links of the server plan database; run by psql with
-- ON_ERROR_STOP against a database holding serverplan.sql. Every check
-- raises when the schema lets through what it must refuse (or refuses what
-- it must take); everything is rolled back at the end. The database may
-- hold other units (the sample unit): the checks count their own rows only.
BEGIN;

DO $$
DECLARE
    n integer;
BEGIN
    INSERT INTO LHC (LHC_KOD, LHC_KOD_ID, LHC_NAZ) VALUES (901, 0, 'Zkušební');
    -- Another version of the same unit is a unit of its own.
    INSERT INTO LHC (LHC_KOD, LHC_KOD_ID, LHC_NAZ) VALUES (901, 1, 'Zkušební 2');

    BEGIN
        INSERT INTO LHC (LHC_KOD, LHC_KOD_ID) VALUES (901, 0);
        RAISE EXCEPTION 'a second LHC row 901/0 was accepted';
    EXCEPTION WHEN unique_violation THEN NULL;
    END;

    BEGIN
        INSERT INTO LHC (LHC_KOD, LHC_KOD_ID) VALUES (902, NULL);
        RAISE EXCEPTION 'an LHC row without LHC_KOD_ID was accepted';
    EXCEPTION WHEN not_null_violation THEN NULL;
    END;

    -- A stand of a unit that does not exist.
    BEGIN
        INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) VALUES (999, 0, 1, 0, 'a', '1');
        RAISE EXCEPTION 'a stand without its unit was accepted';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;

    INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) VALUES (901, 0, 1, 0, 'a', '1');
    -- The same compartment number under another ODD_ID is another record.
    INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) VALUES (901, 0, 1, 7, 'a', '1');
    INSERT INTO POROST_SKUP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK)
        VALUES (901, 0, 1, 0, 'a', '1', '1');
    INSERT INTO ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ)
        VALUES (901, 0, 1, 0, 'a', '1', '1', ' 1 ');
    INSERT INTO DREVINA (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR)
        VALUES (901, 0, 1, 0, 'a', '1', '1', ' 1 ', 'SM');
    INSERT INTO SKODY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR, POSKOZ_D)
        VALUES (901, 0, 1, 0, 'a', '1', '1', ' 1 ', 'SM', 'K');
    INSERT INTO JINE_POZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD)
        VALUES (901, 0, 1, 0, 'a', '1', 1, 0, '5');
    INSERT INTO PARC_PL_JP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD,
                            PAR_SKU_KN, PAR_CIS, PAR_POD, PAR_DIL)
        VALUES (901, 0, 1, 0, 'a', '1', 1, 0, '5', 2, 101, 0, 0);

    -- A species of a storey that its stand group does not hold.
    BEGIN
        INSERT INTO DREVINA (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR)
            VALUES (901, 0, 1, 0, 'a', '1', '1', ' 2 ', 'BK');
        RAISE EXCEPTION 'a species without its storey was accepted';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;

    -- Renumbering the unit row carries every row below it along.
    UPDATE LHC SET LHC_KOD = 903 WHERE LHC_KOD = 901 AND LHC_KOD_ID = 0;
    SELECT count(*) INTO n FROM SKODY WHERE LHC_KOD = 903 AND LHC_KOD_ID = 0;
    IF n <> 1 THEN RAISE EXCEPTION 'renumbering left the damage row behind'; END IF;
    SELECT count(*) INTO n FROM PARC_PL_JP WHERE LHC_KOD = 903;
    IF n <> 1 THEN RAISE EXCEPTION 'renumbering left the parcel row behind'; END IF;

    -- Deleting a stand deletes what lies below it, and nothing else.
    DELETE FROM POROST WHERE LHC_KOD = 903 AND ODD_ID = 0;
    SELECT count(*) INTO n FROM SKODY WHERE LHC_KOD = 903;
    IF n <> 0 THEN RAISE EXCEPTION 'a damage row outlived its stand'; END IF;
    SELECT count(*) INTO n FROM PARC_PL_JP WHERE LHC_KOD = 903;
    IF n <> 0 THEN RAISE EXCEPTION 'a parcel row outlived its stand'; END IF;
    SELECT count(*) INTO n FROM POROST WHERE LHC_KOD = 903 AND ODD_ID = 7;
    IF n <> 1 THEN RAISE EXCEPTION 'the other record of the compartment went too'; END IF;
END
$$;

-- With the checks deferred, children may change before their parents; the
-- links are checked at the commit.
SET CONSTRAINTS ALL DEFERRED;
UPDATE POROST SET LHC_KOD_ID = 5 WHERE LHC_KOD = 903;
UPDATE LHC SET LHC_KOD_ID = 5 WHERE LHC_KOD = 903;
SET CONSTRAINTS ALL IMMEDIATE;

ROLLBACK;
