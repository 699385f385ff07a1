#!/usr/bin/perl
# The merge job as a short Perl script: merge.pl BOM DEDUP FILE... > OUT
# Bytes pass through as they are, so GBK in gives GBK out; BOM=1 writes the UTF-8 mark first and
# drops one at the start of each file.
use strict;
use warnings;

my ($bom, $dedup, @files) = @ARGV;
my %seen;
binmode STDOUT;
print "\xEF\xBB\xBF" if $bom;
for my $path (@files) {
    (my $name = $path) =~ s{.*/}{};
    $name =~ tr/A-Z/a-z/;
    $name =~ s/\.txt//;
    $name =~ s/\.rtf//;
    print "$name\r\n" if !$dedup || !$seen{$name}++;
    open(my $in, '<:raw', $path) or die "$path: $!\n";
    while (my $line = <$in>) {
        chomp $line;
        $line =~ s/^\xEF\xBB\xBF// if $bom && $. == 1;
        print "$line\r\n" if !$dedup || !$seen{$line}++;
    }
    close $in;
    print "  \r\n" if !$dedup || !$seen{"  "}++;
}
