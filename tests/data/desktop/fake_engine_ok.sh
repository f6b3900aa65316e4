#!/bin/sh
# Stands in for the engine in the desktop's run tests: reads the script named after /s, prints a
# progress line per observation of the sheet file and writes ".sim" and ".det" files with one
# row each, then ends with status 0.
script=$2
input=$(sed -n 2p "$script" | tr -d '\r')
count=$(awk '/^\/\*/ { getline; print $1 + 0; exit }' "$input")
folder=$(dirname "$input")
stem=$(basename "$input" | cut -d. -f1)
sim="$folder/$stem.sim"
det="$folder/$stem.det"
printf 'fake engine\r\n' > "$sim"
printf '%-21s%-21s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s\r\n' "Site Label" "Data Label" Mode pH \
  "Dis. Cu" "Free Cu" "Actv Cu" "Org Cu" "TOrg Cu" "Gill-Cu" DOC "HA%" >> "$sim"
printf '%-21s%-21s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s%-11s\r\n' "" "" "" "" \
  mol/L mol/L mol/L mol/L mol/L nmol/gw mg/L "" >> "$sim"
printf 'fake engine\r\nSite Label\r\n' > "$det"
k=1
while [ "$k" -le "$count" ]; do
  echo "Obs  $k  of  $count "
  printf '%-21s%-21s%-11s%7s%11s%11s%11s%11s%11s%11s%11s%11s\r\n' "\"site $k" "\"sample $k" LC50 " 7.0000" \
    " ${k}.000E-07" " 1.000E-08" " 9.000E-09" " 5.000E-08" " 5.000E-08" " 3.000E+00" " 2.000E+00" " 1.000E+01" >> "$sim"
  printf 'row %s\r\n' "$k" >> "$det"
  k=$((k + 1))
done
exit 0
