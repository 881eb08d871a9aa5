// Deterministic note texts for the benchmarks: a teacher's outline (headings, paragraphs, lists,
// tasks and links) of any number of lines, and one long line of plain words. The same seed gives
// the same text, byte for byte, on every machine.

import { seededRandom as random } from '../seededRandom.mjs';

const words = [
  'clase',
  'alumnos',
  'repaso',
  'ejercicio',
  'lectura',
  'unidad',
  'evaluación',
  'proyecto',
  'grupo',
  'consigna',
  'tarea',
  'fracciones',
  'geometría',
  'historia',
  'mapa',
  'cuaderno',
  'práctica',
  'texto',
  'problema',
  'ciencias',
  'laboratorio',
  'semana',
  'horario',
  'reunión',
  'padres',
  'materiales',
  'pizarrón',
  'lámina',
  'escritura',
  'oral',
  'debate',
  'síntesis',
  'resumen',
  'vocabulario',
  'verbos',
  'experimento',
  'observación',
  'registro',
  'muestra',
  'informe',
  'biblioteca',
  'poema',
  'cuento',
];
const notes = ['Planificación anual', 'Grupo de los martes', 'Recursos de lengua', 'Salida al museo', 'Actas'];

function phrase(next, count) {
  const chosen = [];
  for (let i = 0; i < count; i++) chosen.push(words[Math.floor(next() * words.length)]);
  chosen[0] = chosen[0][0].toUpperCase() + chosen[0].slice(1);
  return chosen.join(' ');
}

const pick = (next, list) => list[Math.floor(next() * list.length)];

/**
 * An outline note of exactly `lineCount` lines joined by "\n": sections of a heading, a
 * paragraph, a bullet list, a numbered list and a task list, with links to other notes and to
 * the web; a blank line between blocks.
 */
export function outlineNote(lineCount, seed = 1) {
  const next = random(seed);
  const lines = [];
  let section = 0;
  while (lines.length < lineCount) {
    section += 1;
    const block = [];
    block.push(`${section % 5 === 1 ? '#' : '##'} ${phrase(next, 2)} ${section}`, '');
    block.push(`${phrase(next, 14)}, ver [${pick(next, notes)}](${encodeURI(pick(next, notes))}.md).`, '');
    for (let i = 0; i < 3; i++) block.push(`- ${phrase(next, 9)}`);
    block.push('');
    for (let i = 1; i <= 3; i++)
      block.push(`${i}. ${phrase(next, 7)} en https://escuela.example/${pick(next, words)}/${section}`);
    block.push('');
    for (let i = 0; i < 4; i++) block.push(`- [${next() < 0.4 ? 'x' : ' '}] ${phrase(next, 8)}`);
    block.push('');
    lines.push(...block);
  }
  lines.length = lineCount;
  return lines.join('\n');
}

const asciiWords = words.filter((word) => /^[a-z]+$/.test(word));

/** One line of exactly `bytes` bytes (ASCII words and spaces, so as many characters), no line break. */
export function longLine(bytes, seed = 2) {
  const next = random(seed);
  const parts = [];
  let size = 0;
  while (size < bytes) {
    const word = pick(next, asciiWords);
    parts.push(word);
    size += word.length + 1;
  }
  return parts.join(' ').slice(0, bytes);
}
