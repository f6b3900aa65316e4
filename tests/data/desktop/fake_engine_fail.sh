#!/bin/sh
# Stands in for an engine that stops at the second observation with a message naming it and
# ends with status 1.
echo "Obs  1  of  3 "
echo "Obs  2  of  3 "
echo "Observation 2 (soft / pH 6.5): singular matrix"
exit 1
