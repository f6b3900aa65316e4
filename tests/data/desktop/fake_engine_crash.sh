#!/bin/sh
# Stands in for an engine that dies from a signal during the first observation.
echo "Obs  1  of  3 "
kill -KILL $$
