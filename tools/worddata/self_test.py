#!/usr/bin/env python3
"""Checks the shared word-data modules on made-up files: self_test.py --self-test."""

import sys

import generated
import wordnet

if __name__ == "__main__":
    wordnet.self_test()
    generated.self_test()
    print("worddata self-test passed")
    sys.exit(0)
