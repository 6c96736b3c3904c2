// The rows of a generated Revolut statement written as OFX 1.x and as QIF,
// for timing each reader on the same transactions.
import { splitCsvLine } from '../web/import/csv';

interface Row {
  date: string;
  description: string;
  amount: string;
}

function rowsOf(csv: string): Row[] {
  return csv
    .split('\n')
    .slice(1)
    .map((line) => splitCsvLine(line, ','))
    .filter((cells) => cells[8] === 'COMPLETED')
    .map((cells) => ({ date: cells[3].slice(0, 10), description: cells[4], amount: cells[5] }));
}

const escape = (text: string) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;');

export function toOfx(csv: string): string {
  const transactions = rowsOf(csv).map(
    (row, i) =>
      `<STMTTRN>\n<TRNTYPE>POS\n<DTPOSTED>${row.date.replaceAll('-', '')}\n<TRNAMT>${row.amount}\n<FITID>${i}\n<NAME>${escape(row.description)}\n</STMTTRN>`,
  );
  return [
    'OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n',
    '<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<CURDEF>EUR\n<BANKACCTFROM>\n<ACCTID>0001\n</BANKACCTFROM>\n<BANKTRANLIST>',
    ...transactions,
    '</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n',
  ].join('\n');
}

export function toQif(csv: string): string {
  const records = rowsOf(csv).map((row) => {
    const [year, month, day] = row.date.split('-');
    return `D${day}/${month}/${year}\nT${row.amount}\nP${row.description}\n^`;
  });
  return ['!Type:Bank', ...records, ''].join('\n');
}
