[Unit_Description]
Description=Zasoby porostu
Version=2.1
Admin=jn
Topic=les
