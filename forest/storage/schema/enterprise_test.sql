-- Checks the keys and links of the enterprise database; run by psql with
-- ON_ERROR_STOP against a database holding enterprise.sql. Everything is
-- rolled back at the end.
BEGIN;

DO $$
BEGIN
    INSERT INTO T_LHC (LHC_ID, LHC_KOD, LHC_NAZ) VALUES (7, 901, 'Zkušební');
    BEGIN
        INSERT INTO T_LHC (LHC_ID, LHC_KOD) VALUES (7, 902);
        RAISE EXCEPTION 'a second unit with LHC_ID 7 was accepted';
    EXCEPTION WHEN unique_violation THEN NULL;
    END;
    INSERT INTO T_ODD (LHC_ID, ODD) VALUES (7, 1);
    INSERT INTO T_DIL (LHC_ID, ODD, DIL) VALUES (7, 1, 'a');
    INSERT INTO T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD) VALUES (7, 1, 'a', '1', 3);
    INSERT INTO T_PSK (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK) VALUES (7, 1, 'a', '1', 3, '01');
    INSERT INTO T_ETAZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ) VALUES (7, 1, 'a', '1', 3, '01', '01');
    -- One species twice in a storey, with different shares.
    INSERT INTO T_DREVIN (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS)
        VALUES (7, 1, 'a', '1', 3, '01', '01', 'SM', 60), (7, 1, 'a', '1', 3, '01', '01', 'SM', 40);
    INSERT INTO T_POSKOZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D)
        VALUES (7, 1, 'a', '1', 3, '01', '01', 'SM', 40, 'K');
    BEGIN
        INSERT INTO T_POSKOZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D)
            VALUES (7, 1, 'a', '1', 3, '01', '01', 'SM', 10, 'K');
        RAISE EXCEPTION 'damage of a species share that does not exist was accepted';
    EXCEPTION WHEN foreign_key_violation THEN NULL;
    END;
END
$$;

ROLLBACK;
