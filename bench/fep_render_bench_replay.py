#!/usr/bin/env python3
"""Replays the blocks of a fep on idle cores, from the --blocks report of fep_render_bench.

    python3 bench/fep_render_bench_replay.py REPORT.txt [--workers 8] [--tail 0.18]

Each block keeps the stage CPU the report gives it; the blocks are handed out as the section plan hands
them out (a section's own next block to a section below its --per-section blocks in analysis, the
most blocks left first; once none is left, a free worker helps the section with the most blocks left,
one block beyond its own and at most three of a section at once), and each block waits as the hand-over makes it wait: its peaks for its predecessor's
seam peaks, its groups for the predecessor's note window, and its attaching for the predecessor's open
tracks. "waiting" starts no selection before the open tracks are there; "ahead" selects the frames
while they are not (the selection taken as --selection of the group stage) and hands its note window
on once all are selected. Stores follow each other in a section, a block's store taking --store s.

The figure is an estimate of the wall an idle machine would give for these block costs, for comparing
the two ways on the same blocks when the machine is too busy for the wall itself to tell them apart;
block costs measured under load are themselves somewhat larger than on an idle machine.
"""
import argparse
import heapq
import re


def parse(path):
    """The blocks of a --blocks report: section, block and the eight stage CPU figures."""
    lines = open(path).read().split('\n')
    blocks = []
    head = re.compile(r'^\s+(\d+)\s+(\d+)\s+([\d.]+) \.\.\s+([\d.]+) \(\s*([\d.]+)\)\s+([\d.]+)$')
    i = 0
    while i < len(lines):
        m = head.match(lines[i])
        if m and i + 1 < len(lines):
            stages = [float(x) for x in lines[i + 1].split(';')[0].split()]
            blocks.append((int(m.group(1)), int(m.group(2)), stages[:8]))
            i += 2
        else:
            i += 1
    return blocks


def plan(blocks, count):
    """The section plan's cut of blocks 0 .. blocks - 1 into count sections, as (first, end) pairs."""
    count = max(1, min(count, blocks))
    per = (blocks + count - 1) // count
    base = blocks // count
    if per == 1 and count >= 2:
        count -= 1
        cuts = [(0, min(blocks, 2))]
        for _ in range(1, count):
            cuts.append((cuts[-1][1] - 1, cuts[-1][1] + 1))
        return cuts
    cuts = []
    p = 0
    r = count * base
    for _ in range(count):
        first = max(0, p - 1)
        p += base if blocks - p <= r else per
        cuts.append((first, p))
        r -= base
    return cuts


def replan(blocks, count):
    """The report's blocks cut again into count sections: a stored block keeps its cost, a lead-in
    takes the cost of a lead-in on that block in the report when there is one, else the stored one's."""
    stored = {}
    lead_in = {}
    firsts = {}
    for section, block, stages in blocks:
        firsts[section] = min(firsts.get(section, block), block)
    for section, block, stages in blocks:
        if section > 0 and block == firsts[section]:
            lead_in[block] = stages
        else:
            stored[block] = stages
    cuts = plan(max(stored) + 1, count)
    out = []
    for i, (first, end) in enumerate(cuts):
        for block in range(first, end):
            lead = i > 0 and block == first
            out.append((i, block, lead_in.get(block, stored[block]) if lead else stored[block]))
    return out


def replay(blocks, workers, ahead, selection, store, tail, max_helped=3, per_section=1):
    by_section = {}
    for section, block, stages in blocks:
        by_section.setdefault(section, {})[block] = stages
    sections = []
    for key in sorted(by_section):
        numbers = sorted(by_section[key])
        sections.append({'first': numbers[0], 'end': numbers[-1] + 1, 'next': numbers[0], 'active': 0,
                         'stages': by_section[key]})
    published = {}
    stored = {}

    def hand_out():
        busy = sum(s['active'] for s in sections)
        chosen = helped = -1
        for i, s in enumerate(sections):
            if s['next'] >= s['end']:
                continue
            if s['active'] >= per_section:
                left = s['end'] - s['next']
                if s['active'] < min(per_section + 1, max_helped) and \
                        (helped < 0 or left > sections[helped]['end'] - sections[helped]['next']):
                    helped = i
                continue
            if chosen < 0 or s['end'] - s['next'] > sections[chosen]['end'] - sections[chosen]['next']:
                chosen = i
        if chosen < 0 and helped >= 0 and busy < workers:
            chosen = helped
        return chosen

    idle = workers
    events = []
    now = 0.0
    last = 0.0
    while True:
        while idle > 0:
            c = hand_out()
            if c < 0:
                break
            s = sections[c]
            block = s['next']
            s['next'] += 1
            s['active'] += 1
            idle -= 1
            tables, bands, peaks, groups, link, refine, segment, tracks_on = s['stages'][block]
            p = published.get((c, block - 1)) if block != s['first'] else None
            t = now + tables + bands
            if p:
                t = max(t, p[3])
            t += peaks
            stage3 = t
            if p:
                t = max(t, p[4])
            if not ahead or p is None or p[6] <= t:
                if p:
                    t = max(t, p[6])
                t += groups
                stage4 = t
            else:
                select = groups * selection
                if t + select <= p[6]:
                    stage4 = t + select
                    t = p[6] + groups - select
                else:
                    t += groups
                    stage4 = t
            t += link + refine + segment + tracks_on
            published[(c, block)] = {3: stage3, 4: stage4, 6: t}
            before = stored.get((c, block - 1), 0.0) if block != s['first'] else 0.0
            done = max(t, before) + store
            stored[(c, block)] = done
            heapq.heappush(events, (done, c))
        if not events:
            break
        now, c = heapq.heappop(events)
        sections[c]['active'] -= 1
        idle += 1
        last = max(last, now)
    ends = [max(v for (s, _), v in stored.items() if s == i) for i in range(len(sections))]
    return last + tail, ends


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('report')
    parser.add_argument('--workers', type=int, default=8)
    parser.add_argument('--tail', type=float, default=0.18, help='serial tail after the last store, s')
    parser.add_argument('--store', type=float, default=0.02, help='a block\'s store, s')
    parser.add_argument('--selection', type=float, default=0.9, help='share of the group stage that selects')
    parser.add_argument('--sections', type=int, default=0,
                        help='cut the report\'s blocks again into this many sections (0: as reported)')
    parser.add_argument('--per-section', type=int, default=1, help='workers a section may have at once')
    args = parser.parse_args()
    blocks = parse(args.report)
    if args.sections > 0:
        blocks = replan(blocks, args.sections)
    total = sum(sum(stages) for _, _, stages in blocks)
    print(f'{len(blocks)} blocks, {total:.2f} CPU s; all cores busy throughout: '
          f'{total / args.workers + args.tail:.3f} s')
    for name, ahead in (('waiting', False), ('ahead', True)):
        wall, ends = replay(blocks, args.workers, ahead, args.selection, args.store, args.tail,
                            per_section=args.per_section)
        print(f'{name:8s} wall {wall:.3f} s; sections end at ' + ' '.join(f'{e:.2f}' for e in ends))


if __name__ == '__main__':
    main()
