#!/usr/bin/env bash
# Builds the project files of every file version that the project database tests open.
# Run by hand after a change (needs the sqlite3 command line); the .db files are kept.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# The tables as a file of version $1 had them, with two presets, one measurement in each
# measurement table and the settings row.
schema() {
    local v=$1 stored=${2:-$1}
    local pos="" exported="" voltage="" distance="" devcfg="" model="" meta="" hw="" sel=""
    [ "$v" -ge 1 ] && pos=", pos INTEGER"
    [ "$v" -ge 12 ] && exported=", is_exported INTEGER NOT NULL DEFAULT 1"
    [ "$v" -ge 3 ] && voltage=", measurement_voltage REAL NOT NULL DEFAULT 2.83"
    [ "$v" -ge 9 ] && distance=", measurement_mic_distance REAL, metadata TEXT"
    [ "$v" -ge 2 ] && devcfg=", device_configuration TEXT"
    [ "$v" -ge 4 ] && model=", model_id INTEGER NOT NULL DEFAULT 1, model_name TEXT NOT NULL DEFAULT '', vendor_id INTEGER NOT NULL DEFAULT 255"
    [ "$v" -ge 6 ] && meta=", revision INTEGER NOT NULL DEFAULT 0, is_standalone INTEGER NOT NULL DEFAULT 1"
    [ "$v" -ge 7 ] && hw=", required_hw_features INTEGER NOT NULL DEFAULT 0"
    [ "$v" -ge 10 ] && sel=", is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0"
    cat <<SQL
CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml TEXT NOT NULL$pos$exported);
CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, spk BLOB NOT NULL, offset_ms REAL NOT NULL$voltage$distance);
CREATE TABLE extra_measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, spk BLOB NOT NULL, offset_ms REAL NOT NULL$voltage$distance);
CREATE TABLE project_settings (id INTEGER PRIMARY KEY, file_version INTEGER NOT NULL, device_type_id INTEGER NOT NULL, spl_range_lo REAL NOT NULL, spl_range_hi REAL NOT NULL, group_delay_range_lo REAL NOT NULL, group_delay_range_hi REAL NOT NULL$devcfg$model$meta$hw$sel);
INSERT INTO presets (id, name, xml) VALUES (1, 'First', 'x1'), (2, 'Second', 'x2');
INSERT INTO measurements (id, name, spk, offset_ms) VALUES (7, 'Horn', x'00', 1.5);
INSERT INTO extra_measurements (id, name, spk, offset_ms) VALUES (3, 'Extra', x'00', 0.5);
INSERT INTO project_settings (id, file_version, device_type_id, spl_range_lo, spl_range_hi, group_delay_range_lo, group_delay_range_hi) VALUES (1, $stored, 42, 60, 120, 0, 10);
SQL
    if [ "$v" -ge 5 ]; then
        echo "CREATE TABLE demo_devices (id INTEGER PRIMARY KEY, name TEXT NOT NULL, has_analog2 INTEGER NOT NULL, has_aes INTEGER NOT NULL, has_dante INTEGER NOT NULL);"
        echo "INSERT INTO demo_devices VALUES (1, 'DEMO', 1, 0, 1);"
    fi
    [ "$v" -ge 1 ] && echo "UPDATE presets SET pos = id;"
    [ "$v" -ge 3 ] && echo "UPDATE measurements SET measurement_voltage = 10.0;"
    [ "$v" -ge 9 ] && echo "UPDATE measurements SET measurement_mic_distance = 2.5;"
    return 0
}

make() {
    local name=$1
    rm -f "$name.db"
    sqlite3 "$name.db"
}

schema 0 -1 | make project_v-1
for v in 0 1 2 3 4 5 6 7 8 9 10 11 12; do
    schema $v | make "project_v$v"
done

# Version 12 written before the export flag existed in the presets table.
schema 11 12 | make project_v12_no_is_exported

# Files of a newer program: uploadable only with binary presets and a known compatibility.
newer() {
    schema 12 13
    echo "ALTER TABLE project_settings ADD COLUMN ddd_upload_compat_version INTEGER;"
    [ -n "$1" ] && echo "UPDATE project_settings SET ddd_upload_compat_version = $1;"
    [ "$2" = binary ] && echo "CREATE TABLE binary_presets (id INTEGER PRIMARY KEY, data BLOB);"
    return 0
}
newer 11 binary | make project_v13_compat11
newer "" binary | make project_v13_compat_null
newer 13 binary | make project_v13_compat13
newer 11 none | make project_v13_no_binary
schema 12 14 | make project_v14

{ schema 12; echo "DELETE FROM project_settings;"; } | make project_empty_settings
{ schema 12; echo "DROP TABLE measurements;"; } | make project_no_measurements
schema 12 -5 | make project_v-5
echo "CREATE TABLE scenario (id INTEGER PRIMARY KEY, name TEXT);" | make foreign_schema

# Not databases at all: random bytes, and the first page of a real file.
head -c 4096 /dev/urandom > random_bytes.db
head -c 1000 project_v12.db > truncated.db
