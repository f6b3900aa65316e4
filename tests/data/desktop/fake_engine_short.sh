#!/bin/sh
# Stands in for an engine that stops after the first observation with status 0, as the engine
# does after an error: one result row for three observations.
script=$2
input=$(sed -n 2p "$script" | tr -d '\r')
folder=$(dirname "$input")
stem=$(basename "$input" | cut -d. -f1)
sim="$folder/$stem.sim"
printf 'fake engine\r\n' > "$sim"
printf '%-21s%-21s%-11s%-11s%-11s%-11s\r\n' "Site Label" "Data Label" Mode pH "Dis. Cu" "Free Cu" >> "$sim"
printf '%-21s%-21s%-11s%-11s%-11s%-11s\r\n' "" "" "" "" mol/L mol/L >> "$sim"
echo "Obs  1  of  3 "
printf '%-21s%-21s%-11s%7s%11s%11s\r\n' "\"site" "\"sample" LC50 " 7.0000" " 1.000E-07" " 1.000E-08" >> "$sim"
echo "Obs  2  of  3 "
echo "Observation 2 could not be read (input file $input)"
exit 0
