"""Seeded sweeps of bot-played matches: running them, summing them up, plotting them."""
