#!/usr/bin/python3
"""Writes customers.csv, the example of importing a table: 400 made-up
customers of a subscription service, one per row, with a header row.

    make_customers.py > customers.csv

Columns: an identifier, the sign-up date, age (some unknown, written NA),
the plan, the city (a quoted value with a comma in it), the monthly spend,
support calls, the last login (date and time) and whether the customer left
(the class, last). Customers on the basic plan who called support often, and
those who have not logged in for over 100 days, tend to leave; a tenth of
the classes are then flipped at random. The output depends only on the
seed.
"""
import csv
import datetime
import random
import sys


def main():
    rng = random.Random(40)
    cities = ["Lyon, FR", "Porto", "Graz", "Leeds", "Turku", "Ghent"]
    plans = ["basic", "pro", "team"]
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["customer", "signup", "age", "plan", "city", "monthly_spend", "support_calls",
                  "last_login", "churned"])
    start = datetime.date(2021, 1, 1)
    now = datetime.datetime(2026, 12, 1, 9, 0)
    for i in range(400):
        signup = start + datetime.timedelta(days=rng.randrange(0, 1400))
        age = rng.randrange(18, 80)
        plan = rng.choices(plans, weights=[5, 3, 2])[0]
        spend = round(rng.uniform(5, 40) * (1 + plans.index(plan)), 2)
        calls = min(int(rng.expovariate(0.4)), 15)
        idle_days = int(rng.expovariate(1 / 40))
        login = now - datetime.timedelta(days=idle_days, minutes=rng.randrange(0, 1440))
        left = (plan == "basic" and calls >= 4) or idle_days > 100
        if rng.random() < 0.1:
            left = not left
        out.writerow([f"C{1001 + i}", signup.isoformat(), "NA" if rng.random() < 0.05 else age, plan,
                      rng.choice(cities), f"{spend:.2f}", calls, login.strftime("%Y-%m-%d %H:%M"),
                      "yes" if left else "no"])


if __name__ == "__main__":
    main()
