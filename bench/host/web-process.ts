// The app's web process and its CPU time: the page's script, style, layout
// and paint commands run on its main thread; WebKit rasterises on others.
import { readFileSync, readdirSync } from 'node:fs';

/** The web process among the app's children. */
export function webProcessOf(app: number): number {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [, name, rest] = /^\d+ \((.*)\) (.*)$/s.exec(stat)!;
      if (name.startsWith('WebKitWebProces') && Number(rest.split(' ')[1]) === app) return Number(entry);
    } catch {
      // Gone meanwhile.
    }
  }
  throw new Error('no web process');
}

/** CPU time, in ms, that the main thread of `pid` has run so far, and waited for a CPU. */
export function mainThreadMs(pid: number): [ran: number, waited: number] {
  const [ran, waited] = readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ').map(Number);
  return [ran! / 1e6, waited! / 1e6];
}

/** CPU time, in ms, that the main thread of `pid` has run so far. */
export const cpuMs = (pid: number) => mainThreadMs(pid)[0];

/** CPU time, in ms, that every thread of `pid` has run so far (in 10 ms ticks). */
export function processCpuMs(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) * 10;
}
