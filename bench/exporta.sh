#!/bin/sh
# What a user would write instead of RETRATERO: one folder per contact (the user
# part of the address on the second line of each .dat file), each cached picture
# copied into it under its own name.
# usage: exporta.sh CACHE DESTINATION
set -eu
cache=$1
destino=$2
mkdir -p "$destino"
for dat in "$cache"/*.dat; do
    direccion=$(sed -n 2p "$dat")
    usuario=${direccion%%@*}
    mkdir -p "$destino/$usuario"
    cp "${dat%.dat}.png" "$destino/$usuario/"
done
