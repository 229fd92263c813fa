// SPDX-License-Identifier: MIT
// The fixed parts of the run's report: the page's head with its style, and its end with
// the plate view's frame and the small script that draws the plate and the
// electropherograms from what the samples' sections carry. Everything the page needs is
// in it: it fetches nothing, so that it opens from a stick on a machine without a
// network. The plate comes last in the file, once every sample is known, and is shown
// first by the style; the script builds it from the sections, so that the report is
// written in one pass and keeps nothing of a sample after its section.
#include "batch/report_page.h"

namespace capsift {

namespace {

// Ends inside an open `main` element, so the samples' sections become its children and `tail` has
// to close it. The custom properties in `:root` are named after the `data-status` values, because
// the script builds each colour as `var(--` plus the status: a new status needs a property here, a
// border rule for `.sample` and an entry in the script's `STATUSES`. There is no border rule for
// `extracted`, since that colour is the default of `.sample` and `.well`. The header has order -2,
// plate and genotypes -1, so both precede `main` on screen, the plate first as it comes first in
// the document.
constexpr char head[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>capsift run report</title>
<style>
:root{--extracted:#2e8b57;--review:#e67e22;--not_sized:#8e44ad;--incomplete:#d4ac0d;
--damaged:#c0392b;--not_loaded:#95a5a6;--ink:#1d2731;--soft:#5f6b76;--line:#dde3e8}
*{box-sizing:border-box}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;
color:var(--ink);background:#f3f5f7;display:flex;flex-direction:column}
header{order:-2;padding:14px 24px;background:#1d2731;color:#fff}
header h1{margin:0;font-size:20px;font-weight:600}
header p{margin:4px 0 0;color:#c9d3dc}
#plate{order:-1;padding:14px 24px 6px;background:#fff;border-bottom:1px solid var(--line)}
#plate h2,#genotypes h2{margin:0 0 6px;font-size:16px}
.legend{display:flex;flex-wrap:wrap;gap:6px 16px;margin:0 0 10px;color:var(--soft)}
.legend span{display:inline-flex;align-items:center;gap:6px}
.legend span.none{opacity:.45}
.legend i,.chip{display:inline-block;width:12px;height:12px;border-radius:50%}
#plates{display:flex;flex-wrap:wrap;gap:4px 32px}
.hidden,body.alone #plate,body.alone #genotypes{display:none}
.group{margin:0 0 14px}
.group h3{margin:0 0 6px;font-size:13px;font-weight:600;color:var(--soft);word-break:break-all}
.plate{display:grid;gap:4px;align-items:center;justify-items:center}
.plate.p96{grid-template-columns:22px repeat(12,34px)}
.plate.p384{grid-template-columns:18px repeat(24,20px);gap:2px}
.plate .h{font-size:11px;color:var(--soft)}
.cell{width:100%;aspect-ratio:1;border-radius:50%;border:1px solid var(--line);display:flex;
overflow:hidden;background:#fbfcfd}
.cell .well{flex:1;border:0;margin:0;padding:0;cursor:pointer;min-width:0}
.well{background:var(--extracted)}
.well:hover,.well:focus{filter:brightness(1.2);outline:2px solid var(--ink)}
.list{display:flex;flex-wrap:wrap;gap:4px}
.list .well{border:0;border-radius:4px;padding:3px 8px;color:#fff;cursor:pointer;font:inherit;
font-size:12px}
main{padding:6px 0 24px}
.sample{margin:12px 24px;padding:10px 14px 12px;background:#fff;border-radius:6px;
border-left:6px solid var(--extracted);box-shadow:0 1px 3px rgba(0,0,0,.12)}
.sample.flash{box-shadow:0 0 0 3px #3498db}
.sample[data-status=review]{border-left-color:var(--review)}
.sample[data-status=not_sized]{border-left-color:var(--not_sized)}
.sample[data-status=incomplete]{border-left-color:var(--incomplete)}
.sample[data-status=damaged]{border-left-color:var(--damaged)}
.sample[data-status=not_loaded]{border-left-color:var(--not_loaded)}
.sample h2{margin:0;font-size:15px;font-weight:600;word-break:break-all}
.sample h2 .name{margin-left:10px;color:var(--soft);font-weight:500}
.sample h2 .wellname{margin-left:10px;padding:0 6px;border-radius:3px;background:#eef1f4;
font-weight:500}
.facts{margin:2px 0 6px;color:var(--soft)}
.facts .status{font-weight:600;color:var(--ink)}
.controls{display:flex;flex-wrap:wrap;align-items:center;gap:4px 14px;font-size:12px;
color:var(--soft)}
.controls label{display:inline-flex;align-items:center;gap:4px;cursor:pointer}
.controls input[type=number]{width:72px}
.controls button{font:inherit;padding:1px 8px}
.ep{margin-top:4px}
.ep svg{display:block;width:100%;height:210px}
.ep i,.ep b{display:none}
.ep svg .locus text{font-size:9px;fill:#4a5560}
.ep svg .allele text{font-size:10px;fill:var(--ink);font-weight:600}
.ep svg .allele rect{fill:#fff;stroke:#9aa5af}
.ep svg text{font-size:10px;fill:var(--soft)}
.ep svg .mark text{fill:#b35900}
.log{margin:8px 0 0;padding:6px 8px;background:#f6f7f9;border-radius:4px;font-size:12px;
white-space:pre-wrap;word-break:break-all;max-height:160px;overflow:auto}
#genotypes{order:-1;padding:6px 24px 12px;background:#fff;border-bottom:1px solid var(--line)}
#genotype-table{overflow-x:auto}
#genotypes table{border-collapse:collapse;font-size:12px}
#genotypes td,#genotypes th{border:1px solid var(--line);padding:2px 6px;text-align:left}
#genotypes td.review{background:#fdebd0;font-weight:600}
#genotypes .well{border:0;border-radius:4px;padding:1px 6px;color:#fff;cursor:pointer;font:inherit}
@media print{
body{background:#fff;display:block}
header{background:none;color:#000;border-bottom:2px solid #000;padding:0 0 6px}
header p{color:#333}
#plate,#genotypes{border:0;padding:8px 0}
main{break-before:page}
#genotype-table{overflow:visible}
.controls{display:none}
.sample{margin:0 0 10px;box-shadow:none;border:1px solid #bbb;border-left-width:6px;
break-inside:avoid}
.log{max-height:none}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
</style>
</head>
<body>
<header><h1>capsift run report</h1><p id="counts"></p></header>
<main id="samples">
)";

// The script reads a trace as triples: step from the previous column, low, high. It counts from
// -1, as `put_column` does, so columns 2, 3 and 6 arrive as steps 3, 1 and 3; changing one side
// alone shifts the whole curve. Column c is drawn at its middle: from + (c + 0.5) * (to - from) /
// columns. A well such as `A01` gives row 0, column 0. One sample beyond row H or column 12, such
// as `B13`, turns its folder's whole plate into 384 wells, while `A25` is no well and its sample
// is listed below. Samples sharing a well split its cell.
constexpr char tail[] = R"(</main>
<section id="plate"><h2>Plate</h2><div class="legend" id="legend"></div><div id="plates"></div>
</section>
<section id="genotypes" class="hidden"><h2>Genotypes</h2><div id="genotype-table"></div></section>
<script>
(function () {
  'use strict';
  var NS = 'http://www.w3.org/2000/svg';
  var STATUSES = [['extracted', 'extracted'], ['review', 'calls to review'],
    ['not_sized', 'not sized'], ['incomplete', 'incomplete'], ['damaged', 'damaged'],
    ['not_loaded', 'not loaded']];
  var PALETTE = ['#1f5fd6', '#2a9d3a', '#3b3b3b', '#d62728', '#f28e1c'];
  var samples = Array.prototype.slice.call(document.querySelectorAll('section.sample'));

  function label(status) {
    for (var i = 0; i < STATUSES.length; ++i) {
      if (STATUSES[i][0] === status) { return STATUSES[i][1]; }
    }
    return status;
  }
  function make(name, attributes, parent, ns) {
    var e = ns ? document.createElementNS(NS, name) : document.createElement(name);
    for (var key in attributes) { e.setAttribute(key, attributes[key]); }
    if (parent) { parent.appendChild(e); }
    return e;
  }
  function dyeColour(name, index) {
    var n = name.toUpperCase();
    if (/FAM/.test(n)) { return PALETTE[0]; }
    if (/VIC|JOE|HEX|TET/.test(n)) { return PALETTE[1]; }
    if (/NED|TAMRA|TMR|YEL/.test(n)) { return PALETTE[2]; }
    if (/PET|ROX|CXR|RED/.test(n)) { return PALETTE[3]; }
    if (/LIZ|WEN|ORG|CC5/.test(n)) { return PALETTE[4]; }
    if (/SID|PUR/.test(n)) { return '#8e44ad'; }
    return PALETTE[index % PALETTE.length];
  }
  function numbers(text) {
    var t = text.trim();
    return t === '' ? [] : t.split(/\s+/).map(Number);
  }

  // The plate view: the samples of each folder in their wells, or listed.
  function wellPlace(text) {
    var m = /^([A-Pa-p])0*([1-9][0-9]?)$/.exec(text.trim());
    if (!m) { return null; }
    var row = m[1].toUpperCase().charCodeAt(0) - 65;
    var column = Number(m[2]) - 1;
    return column < 24 ? {row: row, column: column} : null;
  }
  function open(section) {
    section.scrollIntoView({block: 'start'});
    section.classList.add('flash');
    setTimeout(function () { section.classList.remove('flash'); }, 1500);
  }
  function wellButton(section) {
    var b = make('button', {'class': 'well', type: 'button',
      title: section.dataset.file + (section.dataset.name ? ' (' + section.dataset.name + ')' : '') +
        (section.dataset.well ? ', ' + section.dataset.well : '') + ': ' + label(section.dataset.status)});
    b.style.background = 'var(--' + section.dataset.status + ')';
    b.addEventListener('click', function () { open(section); });
    return b;
  }
  function drawPlate(parent, placed) {
    var big = placed.some(function (p) { return p.place.row > 7 || p.place.column > 11; });
    var rows = big ? 16 : 8;
    var columns = big ? 24 : 12;
    var grid = make('div', {'class': 'plate ' + (big ? 'p384' : 'p96')}, parent);
    var cells = {};
    make('span', {'class': 'h'}, grid);
    for (var c = 0; c < columns; ++c) { make('span', {'class': 'h'}, grid).textContent = c + 1; }
    for (var r = 0; r < rows; ++r) {
      make('span', {'class': 'h'}, grid).textContent = String.fromCharCode(65 + r);
      for (c = 0; c < columns; ++c) {
        cells[r * columns + c] = make('div', {'class': 'cell',
          title: String.fromCharCode(65 + r) + (c + 1) + ': empty'}, grid);
      }
    }
    placed.forEach(function (p) {
      var cell = cells[p.place.row * columns + p.place.column];
      cell.removeAttribute('title');
      cell.appendChild(wellButton(p.section));
    });
  }
  function drawList(parent, sections) {
    var list = make('div', {'class': 'list'}, parent);
    sections.forEach(function (s) {
      list.appendChild(wellButton(s)).textContent = s.dataset.name || s.dataset.file;
    });
  }
  function drawPlates() {
    var groups = [];
    var byFolder = {};
    samples.forEach(function (s) {
      var folder = s.dataset.dir;
      if (!(folder in byFolder)) {
        byFolder[folder] = {folder: folder, placed: [], unplaced: []};
        groups.push(byFolder[folder]);
      }
      var place = wellPlace(s.dataset.well || '');
      if (place) {
        byFolder[folder].placed.push({section: s, place: place});
      } else {
        byFolder[folder].unplaced.push(s);
      }
    });
    var plates = document.getElementById('plates');
    groups.forEach(function (g) {
      var group = make('div', {'class': 'group'}, plates);
      make('h3', {}, group).textContent = g.folder;
      if (g.placed.length > 0) { drawPlate(group, g.placed); }
      if (g.unplaced.length > 0) { drawList(group, g.unplaced); }
    });
    var counts = {};
    samples.forEach(function (s) { counts[s.dataset.status] = (counts[s.dataset.status] || 0) + 1; });
    var legend = document.getElementById('legend');
    var told = [];
    STATUSES.forEach(function (status) {
      var n = counts[status[0]] || 0;
      var item = make('span', n > 0 ? {} : {'class': 'none'}, legend);
      make('i', {}, item).style.background = 'var(--' + status[0] + ')';
      item.appendChild(document.createTextNode(status[1] + ' ' + n));
      if (n > 0) { told.push(n + ' ' + status[1]); }
    });
    document.getElementById('counts').textContent =
      samples.length + (samples.length === 1 ? ' sample' : ' samples') +
      (told.length > 0 ? ': ' + told.join(', ') : '');
  }

  // The electropherograms: the reduced traces drawn against base pairs or scans.
  function niceStep(span, count) {
    var raw = span / Math.max(count, 1);
    var power = Math.pow(10, Math.floor(Math.log10(raw)));
    var steps = [1, 2, 5, 10];
    for (var i = 0; i < steps.length; ++i) {
      if (steps[i] * power >= raw) { return steps[i] * power; }
    }
    return 10 * power;
  }
  function readChart(ep) {
    var chart = {ep: ep, unit: ep.dataset.unit, from: Number(ep.dataset.from),
      to: Number(ep.dataset.to), columns: Number(ep.dataset.columns), traces: [], marks: [],
      loci: [], alleles: []};
    chart.view = [chart.from, chart.to];
    Array.prototype.forEach.call(ep.querySelectorAll('script'), function (s) {
      var v = numbers(s.textContent);
      if (s.type === 'text/x-trace') {
        var t = {name: s.dataset.name, dye: Number(s.dataset.dye), on: true, column: [], low: [], high: []};
        t.colour = dyeColour(t.name, t.dye);
        for (var i = 0, c = -1; i + 2 < v.length; i += 3) {
          c += v[i];
          t.column.push(c); t.low.push(v[i + 1]); t.high.push(v[i + 2]);
        }
        chart.traces.push(t);
      } else if (s.type === 'text/x-marks') {
        for (var k = 0; k + 1 < v.length; k += 2) { chart.marks.push([v[k], v[k + 1]]); }
      }
    });
    Array.prototype.forEach.call(ep.querySelectorAll('i.locus'), function (l) {
      if (l.dataset.from !== undefined) {
        chart.loci.push({name: l.dataset.name, dye: Number(l.dataset.dye),
          from: Number(l.dataset.from), to: Number(l.dataset.to)});
      }
    });
    Array.prototype.forEach.call(ep.querySelectorAll('b.allele'), function (b) {
      chart.alleles.push({dye: Number(b.dataset.dye), size: Number(b.dataset.size),
        height: Number(b.dataset.height), text: b.dataset.text});
    });
    return chart;
  }
  function unitOf(chart, column) {
    return chart.from + (column + 0.5) * (chart.to - chart.from) / chart.columns;
  }
  function draw(chart, width) {
    var W = Math.max(width || chart.ep.clientWidth || 900, 300);
    var H = 210;
    var L = 54, R = 12, T = 24, B = 26;
    var a = chart.view[0], b = chart.view[1];
    var low = 0, high = 1;
    chart.traces.forEach(function (t) {
      if (!t.on) { return; }
      for (var i = 0; i < t.column.length; ++i) {
        var u = unitOf(chart, t.column[i]);
        if (u < a || u > b) { continue; }
        if (t.high[i] > high) { high = t.high[i]; }
        if (t.low[i] < low) { low = t.low[i]; }
      }
    });
    high += (high - low) * 0.05;
    var x = function (u) { return L + (u - a) / (b - a) * (W - L - R); };
    var y = function (v) { return T + (high - v) / (high - low) * (H - T - B); };
    var svg = make('svg', {viewBox: '0 0 ' + W + ' ' + H, width: W, height: H,
      role: 'img', 'aria-label': 'electropherogram'}, null, true);
    var axes = make('g', {stroke: '#c3cbd2', 'stroke-width': 1}, svg, true);
    make('line', {x1: L, y1: y(0), x2: W - R, y2: y(0)}, axes, true);
    make('line', {x1: L, y1: T, x2: L, y2: H - B}, axes, true);
    var xs = niceStep(b - a, Math.floor((W - L - R) / 80));
    for (var u = Math.ceil(a / xs) * xs; u <= b; u += xs) {
      make('line', {x1: x(u), y1: H - B, x2: x(u), y2: H - B + 4}, axes, true);
      make('text', {x: x(u), y: H - 8, 'text-anchor': 'middle'}, svg, true).textContent =
        Math.round(u * 100) / 100;
    }
    make('text', {x: W - R, y: H - B - 4, 'text-anchor': 'end'}, svg, true).textContent =
      chart.unit === 'bp' ? 'bp' : 'scan';
    var ys = niceStep(high - low, 4);
    for (var v = Math.ceil(low / ys) * ys; v <= high; v += ys) {
      make('line', {x1: L - 4, y1: y(v), x2: L, y2: y(v)}, axes, true);
      make('text', {x: L - 6, y: y(v) + 3, 'text-anchor': 'end'}, svg, true).textContent = v;
    }
    var plot = make('svg', {x: L, y: 0, width: W - L - R, height: H - B,
      viewBox: L + ' 0 ' + (W - L - R) + ' ' + (H - B)}, svg, true);
    var shown = {};
    chart.traces.forEach(function (t) { shown[t.dye] = t.on ? t : null; });
    // The loci of the dyes shown, shaded in the colour of their dye and named.
    var loci = make('g', {'class': 'locus'}, plot, true);
    chart.loci.forEach(function (l) {
      var t = shown[l.dye];
      if (!t || l.to < a || l.from > b) { return; }
      var x0 = Math.max(x(l.from), L), x1 = Math.min(x(l.to), W - R);
      make('rect', {x: x0, y: T, width: Math.max(x1 - x0, 1), height: H - B - T, fill: t.colour,
        'fill-opacity': 0.07}, loci, true);
      make('text', {x: (x0 + x1) / 2, y: H - B - 3 - 10 * (l.dye % 2), 'text-anchor': 'middle'},
        loci, true).textContent = l.name;
    });
    chart.traces.forEach(function (t) {
      if (!t.on) { return; }
      var d = [];
      for (var i = 0; i < t.column.length; ++i) {
        var u = unitOf(chart, t.column[i]);
        if (u < a - (b - a) * 0.01 || u > b + (b - a) * 0.01) { continue; }
        var px = x(u).toFixed(1);
        d.push((d.length === 0 ? 'M' : 'L') + px + ' ' + y(t.low[i]).toFixed(1) +
          'L' + px + ' ' + y(t.high[i]).toFixed(1));
      }
      if (d.length > 0) {
        make('path', {d: d.join(''), fill: 'none', stroke: t.colour, 'stroke-width': 1,
          'class': 'trace', 'data-dye': t.dye}, plot, true);
      }
    });
    // The matched standard fragments: a mark over each and its size beside it, on the
    // first row that has room for it (none when neither has).
    // The called alleles of the dyes shown: their designations over their peaks.
    var labels = make('g', {'class': 'allele'}, svg, true);
    chart.alleles.forEach(function (allele) {
      if (!shown[allele.dye] || allele.size < a || allele.size > b) { return; }
      var px = x(allele.size), py = Math.max(y(allele.height) - 4, T + 12);
      var w = 6 * allele.text.length + 6;
      make('rect', {x: px - w / 2, y: py - 11, width: w, height: 13, rx: 2, 'class': 'called'},
        labels, true);
      make('text', {x: px, y: py - 1, 'text-anchor': 'middle'}, labels, true).textContent = allele.text;
    });
    var marks = make('g', {'class': 'mark'}, svg, true);
    var rowEnds = [-1e9, -1e9];
    chart.marks.forEach(function (m) {
      if (m[0] < a || m[0] > b) { return; }
      var px = x(m[0]);
      make('path', {d: 'M' + (px - 4) + ' 1L' + (px + 4) + ' 1L' + px + ' 7Z', fill: '#f28e1c',
        'class': 'fragment'}, marks, true);
      var text = String(m[0]);
      var row = rowEnds[0] < px + 2 ? 0 : rowEnds[1] < px + 2 ? 1 : -1;
      var wide = 6 * text.length;
      var left = px + 5 + wide > W - R;
      if (row >= 0) {
        make('text', {x: left ? px - 5 : px + 5, y: 8 + 9 * row,
          'text-anchor': left ? 'end' : 'start'}, marks, true).textContent = text;
        rowEnds[row] = left ? px : px + 5 + wide;
      }
    });
    var old = chart.ep.querySelector('svg');
    if (old) { chart.ep.replaceChild(svg, old); } else { chart.ep.appendChild(svg); }
    chart.width = W;
  }
  function controls(chart) {
    var bar = make('div', {'class': 'controls'});
    chart.traces.forEach(function (t) {
      var l = make('label', {}, bar);
      var box = make('input', {type: 'checkbox'}, l);
      box.checked = true;
      box.addEventListener('change', function () { t.on = box.checked; draw(chart); });
      make('span', {'class': 'chip'}, l).style.background = t.colour;
      l.appendChild(document.createTextNode(t.name || 'dye ' + (t.dye + 1)));
    });
    var zoom = make('label', {}, bar);
    zoom.appendChild(document.createTextNode(chart.unit === 'bp' ? 'bp' : 'scans'));
    var from = make('input', {type: 'number', step: 'any', value: chart.from, 'aria-label': 'from'}, zoom);
    var to = make('input', {type: 'number', step: 'any', value: chart.to, 'aria-label': 'to'}, zoom);
    var go = make('button', {type: 'button'}, bar);
    go.textContent = 'zoom';
    var all = make('button', {type: 'button'}, bar);
    all.textContent = 'all';
    go.addEventListener('click', function () {
      var a = Math.max(Number(from.value), chart.from);
      var b = Math.min(Number(to.value), chart.to);
      if (b > a) { chart.view = [a, b]; draw(chart); }
    });
    all.addEventListener('click', function () {
      chart.view = [chart.from, chart.to];
      from.value = chart.from;
      to.value = chart.to;
      draw(chart);
    });
    chart.ep.insertBefore(bar, chart.ep.firstChild);
  }

  samples.forEach(function (s, i) { s.id = 's' + (i + 1); });
  // The genotype table: a line per sample with calls, a column per locus, the loci to
  // review marked.
  function drawGenotypes() {
    var loci = [];
    var rows = [];
    samples.forEach(function (s) {
      var calls = s.querySelectorAll('i.locus');
      if (calls.length === 0) { return; }
      var row = {section: s, cells: {}};
      Array.prototype.forEach.call(calls, function (c) {
        if (loci.indexOf(c.dataset.name) < 0) { loci.push(c.dataset.name); }
        row.cells[c.dataset.name] = c;
      });
      rows.push(row);
    });
    if (rows.length === 0) { return; }
    document.getElementById('genotypes').classList.remove('hidden');
    var table = make('table', {}, document.getElementById('genotype-table'));
    var head = make('tr', {}, make('thead', {}, table));
    make('th', {}, head).textContent = 'sample';
    loci.forEach(function (l) { make('th', {}, head).textContent = l; });
    var body = make('tbody', {}, table);
    rows.forEach(function (row) {
      var tr = make('tr', {}, body);
      var name = make('td', {}, tr);
      name.appendChild(wellButton(row.section)).textContent =
        row.section.dataset.name || row.section.dataset.file;
      loci.forEach(function (l) {
        var c = row.cells[l];
        var td = make('td', c ? {title: c.dataset.status, 'class': c.dataset.status} : {}, tr);
        td.textContent = c ? (c.dataset.alleles || (c.dataset.status === 'no_call' ? '' : c.dataset.status)) : '';
      });
    });
  }

  var charts = [];
  drawPlates();
  drawGenotypes();
  // Before the samples in the page itself too, where the style's order does not hold (a
  // printed page).
  var main = document.getElementById('samples');
  document.body.insertBefore(document.getElementById('plate'), main);
  document.body.insertBefore(document.getElementById('genotypes'), main);
  Array.prototype.forEach.call(document.querySelectorAll('.ep'), function (ep) {
    var chart = readChart(ep);
    if (chart.to > chart.from) {
      controls(chart);
      draw(chart);
      charts.push(chart);
    }
  });
  var resizing = null;
  window.addEventListener('resize', function () {
    clearTimeout(resizing);
    resizing = setTimeout(function () { charts.forEach(function (c) { draw(c); }); }, 150);
  });
  // A sample named in the address (report.html#s12) is shown alone, as for printing it.
  function showAsked() {
    var asked = /^#s[0-9]+$/.test(location.hash) ? document.getElementById(location.hash.slice(1)) : null;
    samples.forEach(function (s) { s.classList.toggle('hidden', asked !== null && s !== asked); });
    document.body.classList.toggle('alone', asked !== null);
    charts.forEach(function (c) { draw(c); });
  }
  window.addEventListener('hashchange', showAsked);
  if (location.hash) { showAsked(); }
  window.addEventListener('beforeprint', function () { charts.forEach(function (c) { draw(c, 700); }); });
  window.addEventListener('afterprint', function () { charts.forEach(function (c) { draw(c); }); });
}());
</script>
</body>
</html>
)";

}  // namespace

// Has to come before the first sample's section, and once per page: it opens the document, the
// body and the `main` element that the sections are written into. The header's `counts` paragraph
// goes out empty, as the number of samples is not known yet; the script in the tail fills it when
// the page is opened.
void put_report_head(TextOutput& out) {
    put_literal(out, head);
}

// Has to follow the last section, because the script collects the `section.sample` elements once,
// as it is parsed, and a section written later would be missing from plate, counts and genotype
// table. Ids follow the order of writing: the twelfth section becomes `s12`, so changing that
// order changes what `#s12` shows, and a number beyond the last sample shows them all. Without
// sections the page still closes properly and reads `0 samples`. A status that `STATUSES` lacks
// counts in the total but gets no legend entry.
void put_report_tail(TextOutput& out) {
    put_literal(out, tail);
}

}  // namespace capsift
