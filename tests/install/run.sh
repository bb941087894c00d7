#!/bin/sh
echo "no install test yet"
