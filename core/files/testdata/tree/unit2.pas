[Unit_Description]
Version=9
