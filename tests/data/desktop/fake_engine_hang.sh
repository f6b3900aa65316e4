#!/bin/sh
# Stands in for an engine that works without end until it is stopped; it ignores the polite
# request to end, so only the kill after the grace period stops it.
trap '' TERM
echo "Obs  1  of  3 "
while :; do sleep 0.05; done
