"""The test harness itself: what a failing comparison costs."""
import unittest

from fillvar_case import FillvarCase


class LargeMismatch(FillvarCase):
    def test_a_large_mismatch_is_reported_by_size_and_hash_at_once(self):
        big = b"x" * (4 << 20)
        with self.assertRaises(AssertionError) as raised:
            self.assertEqual((big, b"", 0), (big[:-1] + b"y", b"", 0))
        message = str(raised.exception)
        self.assertLess(len(message), 2000)
        self.assertIn(f"bytes of {len(big)}, sha256", message)


if __name__ == "__main__":
    unittest.main()
