// Compares pvn-calc's savings and annuity solutions with @formulajs/formulajs
// (type 1: payments at the start of each period).
// Usage: node formulajs_check.js PVN_CALC
//
// For every case the end balance comes from formulajs FV; pvn-calc then solves
// each quantity in turn from the other four. The end balance is compared with
// FV directly; a solved starting balance, payment or rate is checked by putting
// it back into FV and against formulajs's PV, PMT or RATE (printed side by side):
// the end balance must be met within one currency unit
// (the solver's tolerance) plus the rounding of the program's 32-bit floats,
// half a unit in the last place per stored period (2^-24 of the balance per
// period). The rate is given to formulajs as the 32-bit float the program holds.
'use strict';
const { execFileSync } = require('child_process');
const fj = require('@formulajs/formulajs');

const calc = process.argv[2];

// start, payment, rate in percent per year, periods, monthly
const cases = [
  [1000, 100, 10, 10, false],
  [0, 500, 7, 30, false],
  [25000, 0, 5, 20, false],
  [100, 1000, 3.5, 45, false],
  [50000, 2000, 8, 25, false],
  [5000, 100, 12, 60, true],
  [0, 50, 18, 96, true],
  [10000, 250, 6, 360, true],
  [200, 10, 1, 7, true],
];

function run(args) {
  return Number(execFileSync(calc, args.concat(['--value'])).toString().trim());
}

let failures = 0;
function check(what, ours, theirs, endFromOurs, end, tolerance) {
  const miss = Math.abs(endFromOurs - end);
  const ok = Number.isFinite(ours) && miss <= tolerance;
  if (!ok) failures++;
  console.log(
    `${ok ? 'ok  ' : 'FAIL'} ${what.padEnd(44)} pvn-calc ${ours.toFixed(6).padStart(16)}` +
      `  formulajs ${theirs.toFixed(6).padStart(16)}  end missed by ${miss.toFixed(4)}` +
      ` (allowed ${tolerance.toFixed(4)})`);
}

function checkTerm(what, ours, theirs, allowed) {
  const miss = Math.abs(ours - theirs);
  const ok = Number.isFinite(ours) && miss <= allowed;
  if (!ok) failures++;
  console.log(
    `${ok ? 'ok  ' : 'FAIL'} ${what.padEnd(44)} pvn-calc ${ours.toFixed(6).padStart(16)}` +
      `  formulajs ${theirs.toFixed(6).padStart(16)}  term missed by ${miss.toFixed(6)}` +
      ` (allowed ${allowed.toFixed(6)})`);
}

for (const [start, payment, ratePct, n, monthly] of cases) {
  const div = monthly ? 1200 : 100;
  const rate = Math.fround(ratePct / div);
  const period = monthly ? ['-m'] : [];
  const fv = (r, nper, pmt, pv) => fj.FV(r, nper, -pmt, -pv, 1);
  const end = Math.round(fv(rate, n, payment, start) * 100) / 100;
  const tolerance = 1 + Math.abs(end) * n * Math.pow(2, -24);
  const name = `${start}/${payment}/${ratePct}%/${n}${monthly ? 'm' : 'y'}`;
  const given = { s: String(start), p: String(payment), r: String(ratePct), n: String(n),
                  e: String(end) };
  const args = (omit) => period.concat(...['s', 'p', 'r', 'n', 'e'].filter((k) => k !== omit)
                                             .map((k) => ['-' + k, given[k]]));

  const e = run(args('e'));
  check(`FV   ${name}`, e, fv(rate, n, payment, start), e, fv(rate, n, payment, start), tolerance);

  const a = run(args('s'));
  check(`PV   ${name}`, a, -fj.PV(rate, n, -payment, end, 1), fv(rate, n, payment, a), end,
        tolerance);

  if (payment > 0) {
    const b = run(args('p'));
    check(`PMT  ${name}`, b, -fj.PMT(rate, n, -start, end, 1), fv(rate, n, b, start), end,
          tolerance);
  }
  if (ratePct > 0) {
    const r = run(args('r'));
    check(`RATE ${name}`, r, fj.RATE(n, -payment, -start, end, 1) * div,
          fv(Math.fround(r / div), n, payment, start), end, tolerance);
  }
  if (n <= 100) { // the term is searched in 0..100 periods
    // Within a period the program adds the partial period's payment at face value
    // and no interest, so off whole periods its relation is not formulajs's: the
    // terms are compared directly. Near the whole term the program's end balance
    // moves by slope per period, so the tolerance allows tolerance / slope.
    const d = run(args('n'));
    const nper = fj.NPER(rate, -payment, -start, end, 1);
    const slope = start * Math.log1p(rate) * Math.pow(1 + rate, nper) + payment;
    checkTerm(`NPER ${name}`, d, nper, tolerance / slope);
  }
}

// Annuities: a starting balance drawn down (or built up) by income paid at the
// start of each period, leaving the ending balance. The program's relation is
// formulajs's with type 1: FV(rate, n, income, -start, 1) is the ending balance.
// RATE is checked on a table and on seeded random plans, annual and monthly up
// to 1,200 months; NPER where the term fits the program's bracket of 100
// periods. Each solved rate is put back into FV: the ending balance must be met
// within one unit plus the rounding of the 32-bit float sums, which grows with
// the balances carried to the end of the term.
const annuities = [
  // start, income, rate in percent per year, periods, monthly
  [10000, 500, 12.616, 30, false],
  [100000, 1000, 12.12, 1200, true],
  [200000, 15000, 5, 20, false],
  [50000, 0, 7, 40, false],
  [250000, 1500, 4.5, 360, true],
  [1000, 10, 9, 600, true],
  [80000, 800, 10, 96, true],
  [30000, 4000, 2, 8, false],
];
let random = 2026;
function next(range) {
  random = (random * 1103515245 + 12345) % 2147483648;
  return Math.floor(random / 2147483648 * range);
}
for (let i = 0; i < 80; i++) {
  const monthly = i % 2 === 1;
  // Income up to about what the balance earns at 15 % a year, so that most
  // plans leave something at the end.
  const start = next(200000);
  annuities.push([start, next(Math.max(1, start * 0.15 / (monthly ? 12 : 1))),
                  (50 + next(1950)) / 100, 1 + next(monthly ? 1200 : 60), monthly]);
}

let annuityRates = 0, annuityTerms = 0;
for (const [start, income, ratePct, n, monthly] of annuities) {
  const div = monthly ? 1200 : 100;
  const rate = Math.fround(ratePct / div);
  const fv = (r, nper) => fj.FV(r, nper, income, -start, 1);
  const end = Math.round(fv(rate, n) * 100) / 100;
  if (!(end >= 0)) continue; // drawn below nothing: not a plan
  const growth = Math.pow(1 + rate, n);
  const tolerance = 1 + (Math.abs(end) + (start + income * n) * growth) * (n + 2) * Math.pow(2, -24);
  const name = `annuity ${start}/${income}/${ratePct}%/${n}${monthly ? 'm' : 'y'}`;
  const given = { s: String(start), p: String(income), r: String(ratePct), n: String(n),
                  e: String(end) };
  const args = (omit) => ['--kind', 'annuity'].concat(monthly ? ['-m'] : [])
    .concat(...['s', 'p', 'r', 'n', 'e'].filter((k) => k !== omit).map((k) => ['-' + k, given[k]]));

  const r = run(args('r'));
  check(`RATE ${name}`, r, fj.RATE(n, income, -start, end, 1) * div, fv(Math.fround(r / div), n),
        end, tolerance);
  annuityRates++;
  if (n <= 100) {
    const d = run(args('n'));
    const slope = Math.abs(fv(rate, n + 0.5) - fv(rate, n - 0.5));
    checkTerm(`NPER ${name}`, d, fj.NPER(rate, income, -start, end, 1),
              Math.max(tolerance / slope, 1e-4));
    annuityTerms++;
  }
}
console.log(`annuities: ${annuityRates} rates and ${annuityTerms} terms solved back`);

if (failures) {
  console.log(`${failures} case(s) outside the tolerance`);
  process.exit(1);
}
console.log('all cases agree');
