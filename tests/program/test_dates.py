"""Date placeholders in generated files and -C command lines: exact results under a frozen clock,
calendar results against Python's datetime, and the user's locale."""
import concurrent.futures
import datetime
import os
import random
import shutil
import subprocess
import tempfile
import unittest

from fillvar_case import CHILD, ON_WINE, FillvarCase, crlf, preload_library

FAKETIME_LIBRARY = None if ON_WINE else preload_library("/usr/lib/*/faketime/libfaketime.so.1")
HAS_FAKETIME = FAKETIME_LIBRARY is not None


def frozen_clock(moment):
    """Environment that stops the clock at `moment` (local time "YYYY-MM-DD hh:mm:ss[.f]", in UTC)."""
    return {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": moment, "TZ": "UTC",
            # The sanitizer build must accept a library loaded before its own runtime.
            "ASAN_OPTIONS": "verify_asan_link_order=0"}


def child_lines(*arguments):
    """What the test child prints: each argument between brackets on a line of its own."""
    ending = "\r\n" if ON_WINE else "\n"
    return "".join(f"[{argument}]{ending}" for argument in arguments).encode()


class DatePlaceholdersNow(FillvarCase):
    """The real clock, on every platform: results lie between the dates before and after the run."""

    def assertTodayIn(self, produce, render):
        before = datetime.datetime.now()
        produced = produce()
        after = datetime.datetime.now()
        self.assertIn(produced, {render(before), render(after)})

    def test_generation_writes_today_and_shifted_days(self):
        self.write("in.txt", "${dt:yyyy-mm-dd}|${dt-1:yyyymmdd}|${dt+7:iiii-'W'ww-e}|${dt:'dd'}\n")

        def render(now):
            week = (now + datetime.timedelta(days=7)).isocalendar()
            return crlf(f"{now:%Y-%m-%d}|{now - datetime.timedelta(days=1):%Y%m%d}|"
                        f"{week[0]}-W{week[1]:02d}-{week[2]}|dd")

        def produce():
            self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt"), 0)
            return self.read("out.txt")

        self.assertTodayIn(produce, render)

    def test_command_line_gets_the_expanded_dates(self):
        template = f"{CHILD} ${{dt:yyyymmdd}} ${{dt-1:yyyy-mm-dd}} ${{dt+99999999999:x}}"
        self.assertTodayIn(
            lambda: self.fillvar("-quiet", "-C" + template).out,
            lambda now: child_lines(f"{now:%Y%m%d}", f"{now - datetime.timedelta(days=1):%Y-%m-%d}", "Numeric",
                                    "format", "error:", "+99999999999", "is", "not", "a", "number"))

    def test_nodate_leaves_date_placeholders(self):
        self.write("in.txt", "${dt:yyyy} ${dt-1:dd}\n")
        self.assertRun(self.fillvar("-quiet", "-nodate", "in.txt", "out.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf("${dt:yyyy} ${dt-1:dd}"))
        run = self.fillvar("-quiet", "-nodate", "-C" + f"{CHILD} ${{dt:yyyy}}")
        self.assertRun(run, 0, out=child_lines("${dt:yyyy}"))


@unittest.skipUnless(HAS_FAKETIME, "needs libfaketime on Linux")
class DatePlaceholdersFrozen(FillvarCase):
    """Exact results with the clock stopped at 2008-03-14 09:05:07.5."""

    def generate(self, template, *options, moment="2008-03-14 09:05:07.5", env=None):
        self.write("in.txt", template)
        run = self.fillvar("-quiet", "in.txt", "out.txt", *options, env=env, extra_env=frozen_clock(moment))
        self.assertRun(run, 0)
        return self.read("out.txt").decode()

    def test_worked_examples(self):
        lines = {
            "${dt:yyyy-mm-dd}": "2008-03-14",
            "${dt-7:yyyy-mm-dd}": "2008-03-07",
            "${dt+1:yyyymmdd}": "20080315",
            "${dt+007:yyyy-mm-dd}": "2008-03-21",
            "${dt-365:yyyy-mm-dd}": "2007-03-15",
            "${dt:hhnn}": "0905",
            "log-${dt:yyyymmdd}-${dt-1:yyyymmdd}.txt": "log-20080314-20080313.txt",
            "${dt:yyyy}${dt:mm}": "200803",
            "${dt:yyyy}}": "2008}",
            "${dt+99999999999:yyyy}": 'Numeric format error: "+99999999999" is not a number',
            "${dt+2147483648:yyyy} ${dt-2147483649:yyyy}": 'Numeric format error: "+2147483648" is not a number '
                                                             'Numeric format error: "-2147483649" is not a number',
            "${dt+x:yyyy} ${dt 7:yyyy} ${dt7:yyyy} ${dt++7:yyyy} ${dt+:yyyy} ${DT:yyyy} ${dt:{yyyy}":
                "${dt+x:yyyy} ${dt 7:yyyy} ${dt7:yyyy} ${dt++7:yyyy} ${dt+:yyyy} ${DT:yyyy} ${dt:{yyyy}",
            "${dt:hh:nn:ss.zzz}": "09:05:07.500",
            "${dt:}": "3/14/08 9:05:07 am",
            "${dt-0:yyyy}${dt+0:yyyy}": "20082008",
        }
        out = self.generate("".join(line + "\n" for line in lines))
        self.assertEqual(out.split("\r\n")[:-1], list(lines.values()))

    def test_clock_past_january_2038(self):
        # Where a 32-bit time would have run out; the i386 build counts the clock in 64 bits.
        out = self.generate("${dt:yyyy-mm-dd hh:nn:ss}|${dt+1:yyyy-mm-dd}\n", moment="2040-02-28 23:59:59")
        self.assertEqual(out, "2040-02-28 23:59:59|2040-02-29\r\n")

    def test_far_offsets_give_a_text(self):
        out = self.generate("${dt+2147483647:hh:nn}|${dt-2147483648:hh:nn e}|${dt-2147483648:yyyy-mm-dd}\n")
        first, second, third = out[:-2].split("|")
        self.assertEqual((first, second[:5]), ("09:05", "09:05"))
        self.assertNotIn("Numeric format error", third)

    def test_keys_are_replaced_before_dates(self):
        self.write("app.txt", "stamp=build ${dt:yyyymmdd}\n")
        self.write("fmt.txt", "day=yyyy-mm-dd\n")
        self.write("off.txt", "back=-7\n")
        self.write("dt.txt", "y=the key wins\n")
        out = self.generate("${app.stamp}|${dt:${fmt.day}}|${dt${off.back}:yyyy-mm-dd}|${dt:x.y}\n",
                            "-Dapp=app.txt", "-Dfmt=fmt.txt", "-Doff=off.txt", "-Ddt:x=dt.txt")
        self.assertEqual(out, "build 20080314|2008-03-14|2008-03-07|the key wins\r\n")

    def test_command_line_with_a_frozen_clock(self):
        run = self.fillvar("-quiet", "-C" + f"{CHILD} ${{dt:yyyymmdd}} ${{dt-1:iiii-ww-e}}",
                           extra_env=frozen_clock("2008-12-30 10:00:00"))
        self.assertRun(run, 0, out=child_lines("20081230", "2009-01-1"))

    def test_shifts_to_every_year_agree_with_python(self):
        """A few thousand days across the years 1 to 9999, before and after 1899-12-30, at 18:47."""
        today = datetime.datetime(2023, 3, 15, 18, 47, 29)
        first, last = datetime.date(1, 1, 1), datetime.date(9999, 12, 31)
        chosen = random.Random(20230315)
        dates = [first + datetime.timedelta(days=chosen.randrange((last - first).days + 1)) for _ in range(3000)]
        dates += [first, last, datetime.date(1899, 12, 29), datetime.date(1899, 12, 30), datetime.date(1899, 12, 31),
                  datetime.date(1, 1, 7), datetime.date(9999, 12, 27), datetime.date(2020, 12, 31)]
        offsets = [(day - today.date()).days for day in dates]
        template = "".join(f"${{dt{offset:+d}:yyyy-mm-dd hh:nn|e|fff|ww|iiii}}\n" for offset in offsets)
        out = self.generate(template, moment="2023-03-15 18:47:29")

        def expected(day):
            iso = day.isocalendar()
            return f"{day.year:04d}-{day:%m-%d} 18:47|{iso[2]}|{day.timetuple().tm_yday:03d}|{iso[1]:02d}|{iso[0]}"

        self.assertEqual(out.split("\r\n")[:-1], [expected(day) for day in dates])


@unittest.skipUnless(HAS_FAKETIME and shutil.which("localedef"), "needs localedef and libfaketime on Linux")
class DateLocale(FillvarCase):
    """Names, separators and patterns from the user's locale, built privately with localedef."""
    LOCALES = ("de_DE", "en_US")

    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="fillvar-locales-")
        with concurrent.futures.ThreadPoolExecutor() as pool:
            builds = [pool.submit(subprocess.run, ["localedef", "-i", name, "-f", "UTF-8",
                                                   os.path.join(cls.locales, name + ".UTF-8")], capture_output=True)
                      for name in cls.LOCALES]
            for build in builds:
                # localedef warns (exit code 1) about some locales and still writes them.
                if build.result().returncode > 1:
                    raise unittest.SkipTest("localedef failed: " + build.result().stderr.decode())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, True)

    def format_in(self, locale):
        self.write("in.txt", "${dt:mmmm|mmm|dddd|ddd|ddddd|dddddd|t|tt|ampm|//::|c}\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale, "LOCPATH": self.locales}
        run = self.fillvar("-quiet", "in.txt", "out.txt", env=env, extra_env=frozen_clock("2024-03-05 14:07:09"))
        self.assertRun(run, 0)
        return self.read("out.txt").decode()

    def test_locales(self):
        cases = {
            "C": "March|Mar|Tuesday|Tue|3/5/24|March 5, 2024|2:07 pm|2:07:09 pm|pm|//::|3/5/24 2:07:09 pm",
            "POSIX": "March|Mar|Tuesday|Tue|3/5/24|March 5, 2024|2:07 pm|2:07:09 pm|pm|//::|3/5/24 2:07:09 pm",
            "C.UTF-8": "March|Mar|Tuesday|Tue|3/5/24|March 5, 2024|2:07 pm|2:07:09 pm|pm|//::|3/5/24 2:07:09 pm",
            # German: names, "." between the date's parts, a 24-hour clock and no markers.
            "de_DE.UTF-8": "März|Mär|Dienstag|Di|05.03.2024|März 5, 2024|14:07|14:07:09||..::|05.03.2024 14:07:09",
            # US English: a 12-hour clock with its markers after the time, hours with a leading zero.
            "en_US.UTF-8": "March|Mar|Tuesday|Tue|03/05/2024|March 5, 2024|02:07 PM|02:07:09 PM|PM|//::|"
                           "03/05/2024 02:07:09 PM",
        }
        for locale, expected in cases.items():
            with self.subTest(locale=locale):
                self.assertEqual(self.format_in(locale), expected + "\r\n")
